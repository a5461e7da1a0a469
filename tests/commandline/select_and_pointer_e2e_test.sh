#!/usr/bin/env bash
# The command line's dragged area and pointer as a script meets them, under
# the test display and its window manager: a drag made with xdotool gives the
# file ImageMagick's own screenshot holds at the dragged rectangle, Escape
# gives up with status 1 and one line, and --pointer puts the pointer's
# picture, at its hot spot, on a flat screen that holds nothing else there.
set -uo pipefail

program="${TARNVEL_BUILD_DIR:?}/tarnvel"
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "the test needs DISPLAY"; exit 1; }

scratch="$(mktemp -d /tmp/tarnvel-select.XXXXXX)"
grabber=""
cleanup() {
  [ -n "$grabber" ] && kill "$grabber" 2>/dev/null
  # The button may still be down if a check failed half-way.
  xdotool mouseup 1 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$scratch/config"
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

read -r width height < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
pixels_differing() { compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | sed 's/ .*//'; }
green_pixels() { convert "$1" -channel G -separate +channel -threshold 0 -format '%[fx:round(mean*w*h)]' info:; }
size_of() { identify -format '%wx%h' "$1" 2>/dev/null; }

# The grab equals the screen part but the watermark, the only green there is.
same_but_watermark() {
  local file="$1" expected="$2" differing green
  [ "$(size_of "$file")" = "$(size_of "$expected")" ] ||
    { echo "  $file is $(size_of "$file"), the screen part $(size_of "$expected")"; return 1; }
  differing="$(pixels_differing "$file" "$expected")"
  green="$(green_pixels "$file")"
  [ "${green:-0}" -gt 0 ] && [ "$differing" = "$green" ] ||
    { echo "  $file: $differing pixels differ, $green are the watermark's"; return 1; }
}

# Starts a dragged-area grab and waits until it has the pointer: the
# program names its choice window only then.
start_choice() {  # start_choice NAME ARGUMENTS…
  local name="$1"
  shift
  "$program" --select "$@" >"$scratch/$name.out" 2>"$scratch/$name.err" </dev/null &
  grabber=$!
  timeout 10 xdotool search --sync --onlyvisible --name '^Tarnvel area choice$' >/dev/null
}
finish_choice() {  # status in status
  status=0
  wait "$grabber" || status=$?
  grabber=""
  grep -v '^QStandardPaths:' "$scratch/$1.err" >"$scratch/$1.ours" || true
}

# ---- a screen with no green: red-to-blue times a checkerboard ---------------------
convert -size "${width}x${height}" gradient:red-blue \( -size "${width}x${height}" pattern:checkerboard \) \
  -compose multiply -composite -channel G -evaluate set 0 +channel "ppm:$scratch/pattern.ppm"
display -window root "$scratch/pattern.ppm" 2>/dev/null
import -window root "ppm:$scratch/screen.ppm"

# The pixels pressed on and let go on are both inside; a drag from the bottom
# right to the top left marks the same rectangle.
# name | from x y | through x y | to x y | the rectangle WxH+X+Y
while IFS='|' read -r name from through to rectangle; do
  [ -n "$name" ] || continue
  convert "$scratch/screen.ppm" -crop "$rectangle" +repage "ppm:$scratch/$name.ppm"
  check "$name: the choice takes the pointer" start_choice "$name" --output "$scratch/$name.png"
  # shellcheck disable=SC2086 # the points are two words each
  xdotool mousemove $from mousedown 1 mousemove $through mousemove $to mouseup 1
  finish_choice "$name"
  check "$name: exits 0 (was $status)" [ "$status" -eq 0 ]
  check "$name: is the screen at $rectangle but the watermark" same_but_watermark "$scratch/$name.png" "$scratch/$name.ppm"
  check "$name: nothing on standard error" [ ! -s "$scratch/$name.ours" ]
done <<EOF_CASES
down-right|100 80|250 160|400 230|301x151+100+80
up-left|600 500|500 400|420 333|181x168+420+333
to-the-corner|$((width - 120)) $((height - 90))|$((width - 10)) $((height - 10))|$((width - 1)) $((height - 1))|120x90+$((width - 120))+$((height - 90))
EOF_CASES

# Escape gives up: no file, status 1, one line.
check "escape: the choice takes the pointer" start_choice escape --output "$scratch/escape.png"
xdotool mousemove 200 200 mousedown 1 mousemove 300 300 key Escape mouseup 1
finish_choice escape
check "escape: exits 1 (was $status)" [ "$status" -eq 1 ]
check "escape: says it was cancelled" [ "$(cat "$scratch/escape.ours")" = "tarnvel: cancelled" ]
check "escape: leaves no file" [ ! -e "$scratch/escape.png" ]

# A click without a drag marks nothing; the drag after it counts.
convert "$scratch/screen.ppm" -crop 61x41+50+50 +repage "ppm:$scratch/after-click.ppm"
check "after a click: the choice takes the pointer" start_choice after-click --output "$scratch/after-click.png"
xdotool mousemove 10 10 click 1 mousemove 50 50 mousedown 1 mousemove 110 90 mouseup 1
finish_choice after-click
check "after a click: exits 0 (was $status)" [ "$status" -eq 0 ]
check "after a click: the drag's rectangle" same_but_watermark "$scratch/after-click.png" "$scratch/after-click.ppm"

# ---- the pointer, on a flat blue screen -----------------------------------------------
convert -size "${width}x${height}" xc:'#0000ff' "ppm:$scratch/blue.ppm"
display -window root "$scratch/blue.ppm" 2>/dev/null
# The pointer at 700, 400: 350, 150 inside the area grabbed, far from the watermark at the left edge.
xdotool mousemove 700 400
# Pixels that are not the flat blue, in the grab's right half, as "x,y" lines.
not_blue() {
  convert "$1" -crop 200x300+200+0 +repage txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\): .*#\([0-9A-F]\{6\}\).*/\1 \2 \3/p' |
    awk '$3 != "0000FF" { print $1 + 200 "," $2 }'
}
for pointer in off on; do
  arguments=(--area 400x300+350+250 --output "$scratch/pointer-$pointer.png")
  [ "$pointer" = on ] && arguments+=(--pointer)
  status=0
  "$program" "${arguments[@]}" 2>"$scratch/pointer-$pointer.err" || status=$?
  check "pointer $pointer: exits 0 (was $status)" [ "$status" -eq 0 ]
  not_blue "$scratch/pointer-$pointer.png" >"$scratch/pointer-$pointer.txt"
done
check "pointer off: the grab is flat where the pointer was" [ ! -s "$scratch/pointer-off.txt" ]
check "pointer on: the pointer's picture is in the grab" [ "$(wc -l <"$scratch/pointer-on.txt")" -ge 20 ]
# The hot spot is where the pointer is: the picture lies round 350, 150, and
# the cursor font's arrow has its hot spot at its tip, with the arrow below and right of it.
check "pointer on: drawn at the pointer's place" awk -F, '
  { if ($1 < 340 || $1 > 380 || $2 < 140 || $2 > 185) far++; if ($1 <= 352 && $2 <= 152) tip++ }
  END { exit !(far == 0 && tip > 0) }' "$scratch/pointer-on.txt"

finish
