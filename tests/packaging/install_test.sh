#!/usr/bin/env bash
# The install as a packager and a user meet it: cmake --install into a
# temporary prefix, every part where the desktop looks for it and accepted by
# the desktop's own validators, the man page rendered, the installed program
# finding its manual from where it lies (after the prefix has moved, too), and
# the Debian package built by cpack with its contents and fields. Then the
# build a distribution makes: shared libraries on (Fedora's default), an
# absolute libexec folder (/usr/lib, as on Arch), installed below DESTDIR; its
# program starts and finds its manual too.
set -uo pipefail

build="${TARNVEL_BUILD_DIR:?}"
source_dir="${TARNVEL_SOURCE_DIR:?}"
[ -n "${DISPLAY:-}" ] || { echo "the test needs DISPLAY"; exit 1; }
scratch="$(mktemp -d /tmp/tarnvel-install.XXXXXX)"
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$scratch/config"
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
quiet() { "$@" >/dev/null 2>&1; }
not() { ! "$@"; }

app=example.tarnvel.Tarnvel
prefix="$scratch/first"
check "cmake --install to a new prefix" quiet cmake --install "$build" --prefix "$prefix"

for part in bin/tarnvel libexec/tarnvel/manual share/tarnvel/manual/manual.html \
  share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
  share/icons/hicolor/scalable/apps/$app.svg share/man/man1/tarnvel.1.gz share/doc/tarnvel/copyright; do
  check "installs $part" [ -f "$prefix/$part" ]
done
check "the programs can run" [ -x "$prefix/bin/tarnvel" ] && [ -x "$prefix/libexec/tarnvel/manual" ]
# every picture the manual names is installed beside it
for picture in $(sed -n 's/.*<img src="\([^"]*\)".*/\1/p' "$prefix/share/tarnvel/manual/manual.html"); do
  check "the manual's picture $picture" [ -s "$prefix/share/tarnvel/manual/$picture" ]
done
check "nothing of the tests is installed" [ -z "$(find "$prefix" -name '*_test*' -o -name clipboard_manager)" ]

desktop_report="$(desktop-file-validate "$prefix/share/applications/$app.desktop" 2>&1)"
check "desktop-file-validate accepts the desktop entry: $desktop_report" [ -z "$desktop_report" ]
check "the desktop entry starts tarnvel with its icon" \
  grep -qx "Exec=tarnvel" "$prefix/share/applications/$app.desktop"
check "appstreamcli accepts the metainfo" \
  appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app.metainfo.xml"
check "the icon is an SVG" grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app.svg"

man_warnings="$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/tarnvel.1.gz" 2>&1 >"$scratch/man.txt")"
check "the man page renders without warnings: $man_warnings" [ -z "$man_warnings" ]
for option in --whole-screen --area --output --delay --help --version "EXIT STATUS"; do
  check "the man page documents $option" grep -q -- "$option" "$scratch/man.txt"
done

# ended: the program is gone, or a zombie that only waits to be reaped
ended() { case "$(ps -o stat= -p "$program_pid" 2>/dev/null)" in "" | Z*) return 0 ;; esac; return 1; }

# The installed program as a user starts it: it runs, grabs to a file, shows
# its window, opens its installed manual on F1 and ends on Ctrl+Q.
check_installed_program() {  # check_installed_program PROGRAM WHICH
  local program="$1" which="$2" version window manual
  version="$(env -u DISPLAY "$program" --version 2>&1)"
  check "$which runs ($version)" [ "${version#Tarnvel }" != "$version" ]
  rm -f "$scratch/grab.png"
  check "$which grabs to a file" quiet "$program" --whole-screen --output "$scratch/grab.png"
  check "$which writes a PNG" [ "$(identify -format '%m' "$scratch/grab.png" 2>/dev/null)" = PNG ]

  "$program" >/dev/null 2>&1 &
  program_pid=$!
  window="$(wait_for_window '^Tarnvel$' 10)"
  check "$which shows its window" [ -n "$window" ]
  if [ -n "$window" ]; then
    xdotool windowactivate --sync "$window" key F1 2>/dev/null
    manual="$(wait_for_window '^Tarnvel Manual$' 15)"
    check "F1 in $which opens its installed manual" [ -n "$manual" ]
    [ -n "$manual" ] && xdotool windowclose "$manual" 2>/dev/null
    xdotool windowactivate --sync "$window" key ctrl+q 2>/dev/null
    local rc=0
    wait_for_exit "$program_pid" 10 || rc=$?
    check "Ctrl+Q ends $which" [ "$rc" -ne 124 ]
  fi
  ended || kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=""
}

# The prefix moves: the programs find each other and the manual from where they lie.
moved="$scratch/moved"
mv "$prefix" "$moved"
check_installed_program "$moved/bin/tarnvel" "the installed program"

# The Debian package.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  check "cpack -G DEB builds the package" quiet cpack -G DEB -B "$scratch/package" --config "$build/CPackConfig.cmake"
  deb="$(ls "$scratch"/package/tarnvel_*.deb 2>/dev/null | head -n 1)"
  check "the package is named tarnvel_VERSION_ARCH.deb" [ -n "$deb" ]
  if [ -n "$deb" ]; then
    dpkg-deb -c "$deb" >"$scratch/contents"
    for part in ./usr/bin/tarnvel ./usr/libexec/tarnvel/manual ./usr/share/tarnvel/manual/manual.html \
      ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml \
      ./usr/share/icons/hicolor/scalable/apps/$app.svg ./usr/share/man/man1/tarnvel.1.gz; do
      check "the package holds $part" grep -q " $part\$" "$scratch/contents"
    done
    check "the package's files belong to root" [ -z "$(awk '$2 != "root/root"' "$scratch/contents")" ]
    check "the package is tarnvel" [ "$(dpkg-deb -f "$deb" Package)" = tarnvel ]
    check "the package depends on Qt's libraries" grep -q libqt6 <<<"$(dpkg-deb -f "$deb" Depends)"
    check "the package depends on the SVG plugin's package" grep -q libqt6svg6 <<<"$(dpkg-deb -f "$deb" Depends)"
    check "the package depends on libturbojpeg" grep -q libturbojpeg0 <<<"$(dpkg-deb -f "$deb" Depends)"
    check "the package depends on zlib" grep -q zlib1g <<<"$(dpkg-deb -f "$deb" Depends)"
  fi
else
  echo "no dpkg-deb on this system: the Debian package is not built here"
fi

# The build a distribution makes: its own build folder with shared libraries
# on and an absolute libexec folder, installed below DESTDIR as a package
# build does. The program must not need a library the install leaves out,
# and Help must find the helper and the manual from the absolute folder.
# The build type None (Debian's, flags from the environment) compiles
# fastest; what is checked here does not hang on the optimisation.
distro_build="$scratch/distro-build"
stage="$scratch/stage"
configured=false
quiet cmake -S "$source_dir" -B "$distro_build" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBEXECDIR=/usr/lib && configured=true
check "a distribution's configure (shared libraries, libexec /usr/lib) passes" "$configured"
if "$configured"; then
  check "and its build" quiet cmake --build "$distro_build" -j "${TARNVEL_TEST_JOBS:-$(nproc)}"
  check "and its install below DESTDIR" env DESTDIR="$stage" cmake --install "$distro_build" >/dev/null
  for part in usr/bin/tarnvel usr/lib/tarnvel/manual usr/share/tarnvel/manual/manual.html \
    usr/share/applications/$app.desktop; do
    check "the distribution's install has $part" [ -f "$stage/$part" ]
  done
  check "the distribution's install holds no library of the build's own" \
    [ -z "$(find "$stage" -name 'libtarnvel*' 2>/dev/null)" ]
  libraries="$(env -u LD_LIBRARY_PATH ldd "$stage/usr/bin/tarnvel" 2>&1)"
  check "the distribution's program finds every library it needs: $(grep 'not found' <<<"$libraries")" \
    not grep -q 'not found' <<<"$libraries"
  check_installed_program "$stage/usr/bin/tarnvel" "the distribution's program"
fi

finish
