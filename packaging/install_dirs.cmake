# Where an install puts Tarnvel's parts, below any prefix; the programs find
# each other and the manual relative to their own place, so the prefix can move.
include(GNUInstallDirs)
set(TARNVEL_HELPER_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tarnvel)
set(TARNVEL_MANUAL_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/tarnvel/manual)
file(RELATIVE_PATH TARNVEL_HELPER_FROM_PROGRAM /root/${CMAKE_INSTALL_BINDIR} /root/${TARNVEL_HELPER_INSTALL_DIR})
file(RELATIVE_PATH TARNVEL_MANUAL_FROM_HELPER /root/${TARNVEL_HELPER_INSTALL_DIR} /root/${TARNVEL_MANUAL_INSTALL_DIR})
# The desktop's name for the program: its desktop entry, metainfo and icon.
set(TARNVEL_APP_ID example.tarnvel.Tarnvel)
