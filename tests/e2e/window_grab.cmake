# Window grabs and Stamp Grabs, from the command line and the Grab menu, under
# openbox and icewm beside real clients; the pointer's name tells when a pick is on.
add_executable(pointer_name ${CMAKE_CURRENT_LIST_DIR}/pointer_name.cpp)
target_link_libraries(pointer_name PRIVATE PkgConfig::XCB)
tarnvel_add_test(window_grab_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_grab_e2e_test.cpp
  LIBRARIES tarnvel_e2e_harness)
add_dependencies(window_grab_e2e_test tarnvel manual pointer_name)
