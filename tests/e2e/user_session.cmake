# A user's whole session under its own 1920 x 1080 Xvfb with openbox, driven
# by xdotool, checked with ImageMagick, djpeg and poppler; prints on the test
# printer (CUPS_SERVER and TARNVEL_TEST_PDF_DIR from the test command).
tarnvel_add_test(user_session_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_session_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/user_session_reference.cpp
  LIBRARIES tarnvel_print_test_support tarnvel_e2e_harness)
add_dependencies(user_session_e2e_test tarnvel manual)
