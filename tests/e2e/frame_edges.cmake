# The grab frame's and the main window's edges as a user meets them: a small
# screen (its own 320 x 240 Xvfb), the frame's smallest size, the toolbar strip.
tarnvel_add_test(frame_edges_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_edges_e2e_test.cpp
  LIBRARIES tarnvel_e2e_harness)
add_dependencies(frame_edges_e2e_test tarnvel manual)
