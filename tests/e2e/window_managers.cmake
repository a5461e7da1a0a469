# The grab frame and Save As under i3, fvwm3, jwm and openbox, each on a
# private Xvfb of its own.
tarnvel_add_test(window_managers_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_managers_e2e_test.cpp
  LIBRARIES tarnvel_e2e_harness)
add_dependencies(window_managers_e2e_test tarnvel manual)
