# The test desktops' private Xvfb, started by several at once.
tarnvel_add_test(private_xvfb_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/private_xvfb_e2e_test.cpp
  LIBRARIES tarnvel_e2e_harness)
