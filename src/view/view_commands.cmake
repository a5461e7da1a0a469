# The view's commands: Clear, the border, dragging, the stretch handles,
# RenderAtSize, zoom and Reset.

# The hover zones are plain arithmetic, tested without a display.
add_library(tarnvel_stretch_zones STATIC ${CMAKE_CURRENT_LIST_DIR}/stretch_zones.cpp)
add_library(tarnvel::stretch_zones ALIAS tarnvel_stretch_zones)
target_include_directories(tarnvel_stretch_zones PUBLIC ${TARNVEL_SOURCE_INCLUDE})
target_link_libraries(tarnvel_stretch_zones PUBLIC tarnvel::numbers)

target_sources(tarnvel_view PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/clear_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/border_toggle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_drag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stretch_handles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/size_limit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_at_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zoom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reset_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_mouse.cpp)
target_link_libraries(tarnvel_view PUBLIC tarnvel::stretch_zones)
