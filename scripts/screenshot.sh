#!/usr/bin/env bash
# Makes docs/screenshot.png: starts the built program on a virtual X screen, deposits a few
# blobs, opens two slices across them, lets the run go on, and grabs the main window with the
# two slice windows beside it. Run it from the source tree after ./run.sh has built the program:
#   scripts/screenshot.sh [OUTPUT.png]
# It needs Xvfb and xdotool (scripts/setup.sh installs them) and builds the small screen reader
# of the tests (screen_probe) when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
build=build/release
app=$build/app/advection-diffusion
probe=$build/tests/screen_probe

[ -x "$app" ] || { echo "no $app: build the program with ./run.sh first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (scripts/setup.sh)" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed (scripts/setup.sh)" >&2; exit 1; }
[ -x "$probe" ] || cmake --build "$build" --target screen_probe >/dev/null

source tests/xvfb_session.sh
xvfb_start -wr || { echo "Xvfb did not start: $xvfb_error" >&2; exit 1; }

"$app" >"$work/app.log" 2>&1 &
app_pid=$!

# Waits for a window with the exact title $1 and prints its id.
window() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --limit 1 --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window titled '$1' appeared" >&2; exit 1; }
  echo "$id"
}

main=$(window 'Advection Diffusion Simulator')
view=""
for _ in $(seq 50); do
  view=$("$probe" find-view 2>/dev/null) && break
  sleep 0.2
done
[ -n "$view" ] || { echo "the field view was not found on the screen" >&2; exit 1; }
read -r vx vy <<<"$view"
# The design's offsets: the field view is at (49, 81) of the window's client area.
cx=$((vx - 49))
cy=$((vy - 81))

read -r mx my mw mh < <(xdotool getwindowgeometry --shell "$main" |
  awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')

click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.15; }

# The swirl: the FlowPattern menu (on the menu bar at the window's top) and its fourth command.
click $((mx + 75)) $((my + 8))
xdotool key Down Down Down Down Return
sleep 0.2
# Large blobs of three temperatures, picked on the temperature scale (hot at its bottom), kept
# off the boundary.
click $((cx + 234)) $((cy + 198))
for blob in "62 45 45" "40 105 65" "52 70 108"; do
  read -r row x y <<<"$blob"
  click $((cx + 464)) $((cy + 144 + row))
  click $((vx + x)) $((vy + y))
done

# Two slices across the blobs, with the right button.
drag() {
  xdotool mousemove --sync $((vx + $1)) $((vy + $2)) mousedown 3 \
    mousemove --sync $((vx + ($1 + $3) / 2)) $((vy + ($2 + $4) / 2)) \
    mousemove --sync $((vx + $3)) $((vy + $4)) mouseup 3
  sleep 0.3
}
drag 5 60 145 60
drag 20 130 130 20
first=$(window 0)
second=$(window 1)

# Without a window manager, top-level windows that overlap can show black: the slice windows go
# beside the main window, which stays where its design puts it.
xdotool windowmove "$first" $((mx + mw + 8)) "$my"
xdotool windowmove "$second" $((mx + mw + 8)) $((my + mh - 231))
xdotool mousemove 5 5

sleep 1  # the run goes on: the blobs drift to the right and the charts follow
"$probe" grab "$out" "$mx" "$my" $((mw + 8 + 374)) "$mh"
echo "wrote $out ($(stat -c %s "$out") bytes)"
