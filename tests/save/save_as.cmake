# The Save As command and its dialog wrapper.

tarnvel_add_test(save_as_dialog_wrapper_test LABEL unit
  SOURCES save_as_dialog_wrapper_test.cpp
  LIBRARIES tarnvel::save tarnvel::comdlg)

tarnvel_add_test(save_as_command_test LABEL gui
  SOURCES save_as_command_test.cpp save_as_decoded_file.cpp
  LIBRARIES tarnvel::save tarnvel::comdlg tarnvel::runtime tarnvel::gui_test_support tarnvel_dialog_driver
  MAIN tarnvel_gui_test_main)
