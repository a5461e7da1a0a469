# The grab of a screen area and why it failed, the watermark, the grab into
# the view, the whole-screen grab and the main window's capture methods.
# tarnvel::view is defined after this folder; links resolve at generate time.
add_library(tarnvel_capture STATIC
  ${CMAKE_CURRENT_LIST_DIR}/grab_screen_area.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grab_choices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/own_windows_left_out.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer_on_grab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dragged_area_grab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/delayed_grab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/defined_size_grab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grab_failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stamp_watermark.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grab_into_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/whole_screen_grab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_grab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_address.cpp)
add_library(tarnvel::capture ALIAS tarnvel_capture)
target_include_directories(tarnvel_capture PUBLIC ${TARNVEL_SOURCE_INCLUDE})
target_compile_definitions(tarnvel_capture PRIVATE TARNVEL_WEB_ADDRESS="${TARNVEL_WEB_ADDRESS}")
target_link_libraries(tarnvel_capture PUBLIC tarnvel::capture_region tarnvel::runtime tarnvel::view tarnvel::numbers)
