# Copy, the keys, the manual window and the kept window place, in the program
# itself; a small clipboard manager of the tests' own takes the hand-over.
add_executable(clipboard_manager ${CMAKE_CURRENT_LIST_DIR}/clipboard_manager.cpp)
target_link_libraries(clipboard_manager PRIVATE PkgConfig::XCB)
tarnvel_add_test(desktop_features_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/desktop_features_e2e_test.cpp
  LIBRARIES tarnvel_e2e_harness)
add_dependencies(desktop_features_e2e_test tarnvel manual clipboard_manager)

# The Grab menu's hiding and delay, judged by the clipboard's picture.
tarnvel_add_test(grab_choices_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/grab_choices_e2e_test.cpp
  LIBRARIES tarnvel_e2e_harness)
add_dependencies(grab_choices_e2e_test tarnvel)
