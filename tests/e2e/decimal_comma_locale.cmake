# The program's files and settings under a decimal-comma locale, read by
# outside decoders.
tarnvel_add_test(decimal_comma_locale_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/decimal_comma_locale_e2e_test.cpp
  LIBRARIES tarnvel_e2e_harness tarnvel::locale_test_support)
add_dependencies(decimal_comma_locale_e2e_test tarnvel)
