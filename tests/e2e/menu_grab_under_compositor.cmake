# Whole Screen from the Grab menu on desktops with a compositing manager
# (picom under openbox and fluxbox, xfwm4's own) and without one.
# The desktop's wallpaper as a compositor finds it, set by a helper of the tests' own.
add_executable(root_picture ${CMAKE_CURRENT_LIST_DIR}/root_picture.cpp)
target_link_libraries(root_picture PRIVATE PkgConfig::XCB)
tarnvel_add_test(menu_grab_under_compositor_e2e_test LABEL e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/menu_grab_under_compositor_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/compositing_desktop.cpp
  LIBRARIES tarnvel_e2e_harness PkgConfig::XCB)
add_dependencies(menu_grab_under_compositor_e2e_test tarnvel manual root_picture)
