# Twenty area grabs over another program's window with every core busy.
tarnvel_add_test(grab_under_load_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/grab_under_load_e2e_test.cpp
  LIBRARIES tarnvel_e2e_harness)
add_dependencies(grab_under_load_e2e_test tarnvel manual)
