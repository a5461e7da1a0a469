# Save As under Xvfb and a window manager, driven by xdotool; the files read
# by djpeg and ImageMagick.
tarnvel_add_test(save_as_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_as_e2e_test.cpp
  LIBRARIES tarnvel_e2e_harness)
add_dependencies(save_as_e2e_test tarnvel manual)
