#!/usr/bin/env bash
# The command line as a script meets it, under the test display and its
# window manager: grabs written to files and compared pixel for pixel with
# ImageMagick's own screenshot of the same screen, the statuses and the
# one-line messages of bad input, and nothing left behind.
set -uo pipefail

program="${TARNVEL_BUILD_DIR:?}/tarnvel"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "the test needs DISPLAY"; exit 1; }

scratch="$(mktemp -d /tmp/tarnvel-command-line.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/out" "$scratch/work"
export XDG_CONFIG_HOME="$scratch/config"
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# A screen whose green is 0 everywhere, so the watermark's light grey is the
# only green there is: a red-to-blue gradient times a checkerboard.
read -r width height < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
convert -size "${width}x${height}" gradient:red-blue \( -size "${width}x${height}" pattern:checkerboard \) \
  -compose multiply -composite -channel G -evaluate set 0 +channel "ppm:$scratch/work/pattern.ppm"
display -window root "$scratch/work/pattern.ppm" 2>/dev/null
import -window root "ppm:$scratch/work/screen.ppm"

pixels_differing() { compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | sed 's/ .*//'; }
green_pixels() { convert "$1" -channel G -separate +channel -threshold 0 -format '%[fx:round(mean*w*h)]' info:; }
green_box() { convert "$1" -channel G -separate +channel -threshold 0 -trim -format '%h' info: 2>/dev/null; }
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }

# The grab equals the screen except the watermark: the pixels that differ are
# exactly the light-grey ones, and they lie in one line of text.
same_but_watermark() {
  local file="$1" expected="$2" differing green band
  differing="$(pixels_differing "$file" "$expected")"
  green="$(green_pixels "$file")"
  band="$(green_box "$file")"
  if [ "$(size_of "$file")" != "$(size_of "$expected")" ]; then
    echo "  $file is $(size_of "$file"), the screen part $(size_of "$expected")"
    return 1
  fi
  if [ "${green:-0}" -le 0 ] || [ "$differing" != "$green" ] || [ "${band:-999}" -gt 40 ]; then
    echo "  $file: $differing pixels differ, $green are the watermark's, in a band $band high"
    return 1
  fi
}

run() {  # run NAME ARGUMENTS…: status in status_of, standard error in err_of
  local name="$1"
  shift
  status=0
  "$program" "$@" >"$scratch/work/$name.out" 2>"$scratch/work/$name.err" </dev/null || status=$?
  # Qt's own start-up notes are not ours
  grep -v '^QStandardPaths:' "$scratch/work/$name.err" >"$scratch/work/$name.ours" || true
}
one_line_error() {  # one_line_error NAME
  [ "$(wc -l <"$scratch/work/$1.ours")" -eq 1 ] && grep -q '^tarnvel: ' "$scratch/work/$1.ours"
}

# ---- help and version, without a display ------------------------------------
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help >"$scratch/work/help" 2>&1 || status=$?
check "--help without a display exits 0" [ "$status" -eq 0 ]
check "--help names the options" grep -q -- '--area WxH+X+Y' "$scratch/work/help"
status=0
version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version 2>&1)" || status=$?
check "--version without a display exits 0" [ "$status" -eq 0 ]
check "--version names the program ($version)" [ "${version#Tarnvel }" != "$version" ]

# ---- grabs to files ------------------------------------------------------------
run whole --whole-screen --output "$scratch/out/whole.png"
check "whole screen to PNG exits 0" [ "$status" -eq 0 ]
check "whole screen PNG is the screen but the watermark" same_but_watermark "$scratch/out/whole.png" "$scratch/work/screen.ppm"
check "a PNG by its ending" [ "$(identify -format '%m' "$scratch/out/whole.png")" = PNG ]
check "nothing on standard error for a good grab" [ ! -s "$scratch/work/whole.ours" ]

convert "$scratch/work/screen.ppm" -crop 300x200+100+50 +repage "ppm:$scratch/work/area.ppm"
run area --area 300x200+100+50 --output "$scratch/out/Area.PNG"
check "area to PNG exits 0" [ "$status" -eq 0 ]
check "area PNG is that part of the screen" same_but_watermark "$scratch/out/Area.PNG" "$scratch/work/area.ppm"

convert "$scratch/work/screen.ppm" -gravity southeast -crop 200x100+0+0 +repage "ppm:$scratch/work/corner.ppm"
run corner --area 200x100-0-0 --delay 0.2 --output "$scratch/out/corner.bmp"
check "bottom-right area to BMP after a delay exits 0" [ "$status" -eq 0 ]
check "a BMP by its ending" [ "$(identify -format '%m' "$scratch/out/corner.bmp")" = BMP3 ]
check "bottom-right BMP is that corner of the screen" same_but_watermark "$scratch/out/corner.bmp" "$scratch/work/corner.ppm"

for ending in jpg jpeg JpEg; do
  run "jpeg-$ending" --area 300x200+100+50 --output "$scratch/out/area.$ending"
  check "area to .$ending exits 0" [ "$status" -eq 0 ]
  check ".$ending is a JPEG that djpeg reads" djpeg -pnm -outfile "$scratch/work/$ending.ppm" "$scratch/out/area.$ending"
  check ".$ending holds the area" [ "$(size_of "$scratch/work/$ending.ppm")" = 300x200 ]
  # lossy: close to the screen on average, the watermark included
  error="$(compare -metric MAE "$scratch/work/$ending.ppm" "$scratch/work/area.ppm" null: 2>&1 | sed 's/.*(\(.*\))/\1/')"
  check ".$ending is the area within JPEG's loss (mean error $error)" awk -v e="$error" 'BEGIN { exit !(e < 0.05) }'
done

# ---- bad input ----------------------------------------------------------------
mkdir -p "$scratch/work/folder.png"
# name | status | arguments
while IFS='|' read -r name expected arguments; do
  [ -n "$name" ] || continue
  eval "set -- $arguments"
  run "$name" "$@"
  check "$name: status $expected (was $status)" [ "$status" -eq "$expected" ]
  check "$name: one line on standard error" one_line_error "$name"
done <<EOF_CASES
unknown-option|2|--whole-screen --shiny --output "$scratch/out/x.png"
stray-word|2|picture.png
malformed-geometry|2|--area 10x10+5 --output "$scratch/out/x.png"
zero-size|2|--area 0x10+5+5 --output "$scratch/out/x.png"
malformed-delay|2|--whole-screen --delay soon --output "$scratch/out/x.png"
no-output|2|--whole-screen
unknown-ending|2|--whole-screen --output "$scratch/out/x.gif"
a-format-without-its-dot|2|--whole-screen --output "$scratch/out/png"
letters-after-another-ending|2|--whole-screen --output "$scratch/out/notes.xjpg"
a-format-after-other-letters|2|--area 10x10+0+0 --output "$scratch/out/report.webmbmp"
a-hidden-name-alone|2|--whole-screen --output "$scratch/out/.png"
a-folder-name|2|--whole-screen --output "$scratch/out/dir.png/"
area-off-the-screen|1|--area 100x100+$((width - 50))+0 --output "$scratch/out/x.png"
area-larger-than-the-screen|1|--area $((width + 1))x10+0+0 --output "$scratch/out/x.png"
missing-folder|1|--whole-screen --output "$scratch/no/such/folder/x.png"
output-is-a-folder|1|--whole-screen --output "$scratch/work/folder.png"
unwritable-place|1|--whole-screen --output /proc/tarnvel-x.png
EOF_CASES

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --whole-screen --output "$scratch/out/x.png" \
  >/dev/null 2>"$scratch/work/no-display.ours" || status=$?
check "a grab without a display: status 1 (was $status)" [ "$status" -eq 1 ]
check "a grab without a display: one line" one_line_error no-display

# Standard output closed, or full: a failure said so, never the picture sent somewhere else.
for place in closed full; do
  status=0
  if [ "$place" = closed ]; then
    "$program" --whole-screen --output - >&- 2>"$scratch/work/stdout-$place.err" || status=$?
  else
    "$program" --whole-screen --output - >/dev/full 2>"$scratch/work/stdout-$place.err" || status=$?
  fi
  grep -v '^QStandardPaths:' "$scratch/work/stdout-$place.err" >"$scratch/work/stdout-$place.ours" || true
  check "standard output $place: status 1 (was $status)" [ "$status" -eq 1 ]
  check "standard output $place: one line" one_line_error "stdout-$place"
done

# An old file stays as it was when the new grab cannot be written.
printf 'old' >"$scratch/out/kept.png"
run kept --area 10x10+$((width))+0 --output "$scratch/out/kept.png"
check "a refused grab keeps the old file" [ "$(cat "$scratch/out/kept.png")" = old ]

# ---- nothing left behind --------------------------------------------------------
left="$(cd "$scratch/out" && ls -A | LC_ALL=C sort | tr '\n' ' ')"
check "only the grabs are left ($left)" [ "$left" = "Area.PNG area.JpEg area.jpeg area.jpg corner.bmp kept.png whole.png " ]

finish
