# The area grab frame as a user meets it, in the program itself, on desktops
# of its own under openbox and icewm.
tarnvel_add_test(grab_frame_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/grab_frame_e2e_test.cpp
  LIBRARIES tarnvel_e2e_harness)
add_dependencies(grab_frame_e2e_test tarnvel manual)
