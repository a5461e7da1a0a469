# Where an install puts Tarnvel's parts, below any prefix; the programs find
# each other and the manual relative to their own place, so the prefix can move.
# A packager may give any of the folders as an absolute path
# (-DCMAKE_INSTALL_LIBEXECDIR=/usr/lib): the ways from one to the other are
# taken between the full paths, which hold either kind.
include(GNUInstallDirs)
set(TARNVEL_HELPER_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tarnvel)
set(TARNVEL_MANUAL_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/tarnvel/manual)
file(RELATIVE_PATH TARNVEL_HELPER_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/tarnvel)
file(RELATIVE_PATH TARNVEL_MANUAL_FROM_HELPER ${CMAKE_INSTALL_FULL_LIBEXECDIR}/tarnvel
  ${CMAKE_INSTALL_FULL_DATADIR}/tarnvel/manual)
# The desktop's name for the program: its desktop entry, metainfo and icon.
set(TARNVEL_APP_ID example.tarnvel.Tarnvel)
