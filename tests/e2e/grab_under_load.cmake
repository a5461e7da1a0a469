# Twenty area grabs over another program's window with every core busy.
if(TARGET tarnvel)
  tarnvel_add_test(grab_under_load_e2e_test LABEL e2e
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/grab_under_load_e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/user_session_desktop.cpp
      ${CMAKE_CURRENT_LIST_DIR}/private_xvfb.cpp
      ${CMAKE_CURRENT_LIST_DIR}/window_manager.cpp
      ${CMAKE_CURRENT_LIST_DIR}/outside_programs.cpp ${CMAKE_CURRENT_LIST_DIR}/desktop_session.cpp
    LIBRARIES)
  add_dependencies(grab_under_load_e2e_test tarnvel manual)
endif()
