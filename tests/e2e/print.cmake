# The print commands under Xvfb and a window manager, printing on the test
# printer (CUPS_SERVER and TARNVEL_TEST_PDF_DIR from the test command).
tarnvel_add_test(print_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_e2e_test.cpp
  LIBRARIES tarnvel_print_test_support tarnvel_e2e_harness tarnvel::locale_test_support)
add_dependencies(print_e2e_test tarnvel)
