# The sizing border of forms without a title bar (used by the grab frame).
target_sources(tarnvel_runtime PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sizing_border.cpp)
