# The program at 100, 110, 125, 130, 140, 150 and 200 % and on two monitors, under openbox and
# (at 200 % and on two monitors) under icewm too, each on a private
# Xvfb with its own DPI (Xft.dpi) and RandR monitors.
# Printing goes to the test printer (TARNVEL_TEST_PDF_DIR from the test command).
tarnvel_add_test(display_scale_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_scale_e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/scaled_desktop.cpp
  LIBRARIES tarnvel_print_test_support tarnvel_e2e_harness)
add_dependencies(display_scale_e2e_test tarnvel manual)

# The dragged area on two monitors and at 200 %, each on a private Xvfb.
tarnvel_add_test(dragged_area_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dragged_area_e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/scaled_desktop.cpp
  LIBRARIES tarnvel_e2e_harness)
add_dependencies(dragged_area_e2e_test tarnvel)
