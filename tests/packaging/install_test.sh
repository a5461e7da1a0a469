#!/usr/bin/env bash
# The install as a packager and a user meet it: cmake --install into a
# temporary prefix, every part where the desktop looks for it and accepted by
# the desktop's own validators, the man page rendered, the installed program
# finding its manual from where it lies (after the prefix has moved, too), and
# the Debian package built by cpack with its contents and fields.
set -uo pipefail

build="${TARNVEL_BUILD_DIR:?}"
[ -n "${DISPLAY:-}" ] || { echo "the test needs DISPLAY"; exit 1; }
scratch="$(mktemp -d /tmp/tarnvel-install.XXXXXX)"
cleanup() {
  [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$scratch/config"
failures=0
checks=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
check() {
  local what="$1"
  shift
  checks=$((checks + 1))
  "$@" || fail "$what"
}
quiet() { "$@" >/dev/null 2>&1; }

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

# The prefix moves: the programs find each other and the manual from where they lie.
moved="$scratch/moved"
mv "$prefix" "$moved"
version="$(env -u DISPLAY "$moved/bin/tarnvel" --version 2>&1)"
check "the installed program runs ($version)" [ "${version#Tarnvel }" != "$version" ]
check "the installed program grabs to a file" quiet "$moved/bin/tarnvel" --whole-screen --output "$scratch/grab.png"
check "a PNG" [ "$(identify -format '%m' "$scratch/grab.png" 2>/dev/null)" = PNG ]

"$moved/bin/tarnvel" >/dev/null 2>&1 &
program_pid=$!
window=""
for _ in $(seq 100); do
  window="$(xdotool search --onlyvisible --name '^Tarnvel$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] && break
  sleep 0.1
done
check "the installed program shows its window" [ -n "$window" ]
if [ -n "$window" ]; then
  xdotool windowactivate --sync "$window" key F1 2>/dev/null
  manual=""
  for _ in $(seq 150); do
    manual="$(xdotool search --onlyvisible --name '^Tarnvel Manual$' 2>/dev/null | head -n 1)"
    [ -n "$manual" ] && break
    sleep 0.1
  done
  check "F1 in the installed program opens its installed manual" [ -n "$manual" ]
  [ -n "$manual" ] && xdotool windowclose "$manual" 2>/dev/null
  xdotool windowactivate --sync "$window" key ctrl+q 2>/dev/null
  # ended: gone, or a zombie that only waits to be reaped
  ended() { case "$(ps -o stat= -p "$program_pid" 2>/dev/null)" in "" | Z*) return 0 ;; esac; return 1; }
  for _ in $(seq 100); do ended && break; sleep 0.1; done
  check "Ctrl+Q ends it" ended
fi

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
fi

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
