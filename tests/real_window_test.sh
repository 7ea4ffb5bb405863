#!/usr/bin/env bash
# Starts the built program in a real X window on a virtual screen, and checks it as a user
# would see it: the field view, a click that deposits a blob, a right drag that opens a slice
# window, and File > Exit; then chart windows opened beside the main window with
# --chart-windows beside. Skips (exit 77) where Xvfb or xdotool is missing or cannot start.
# Each section, on a virtual screen of its own, is a CTest test of its own; with no argument
# after the probe every section runs, with names only those (tests/cli_test_lib.sh).
set -uo pipefail
app=$1
probe=$2
shift 2

source "$(dirname "$0")/cli_test_lib.sh"
skip() { echo "SKIPPED: $*"; exit 77; }
# A failure shows what the program printed, so a run on another machine can be read afterwards.
fail() {
  echo "FAILED: $*"
  for log in "$work"/app*.log; do
    [ -s "$log" ] && { echo "--- ${log##*/}:"; tail -n 20 "$log"; }
  done
  exit 1
}

command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v xprop >/dev/null || skip "xprop is not installed"
command -v xwininfo >/dev/null || skip "xwininfo is not installed"

source "$(dirname "$0")/xvfb_session.sh"
# Each section starts its own X server, which it ends on exit with its program.
screen_section() {
  trap xvfb_cleanup EXIT
  xvfb_start || skip "Xvfb did not start: $xvfb_error"
}

# Waits up to 10 s for a window titled exactly $1 and prints its id; fails early when the
# program has ended. One xdotool call polls over one connection.
await_window() {
  local found="$work/window.$$"
  xdotool search --sync --limit 1 --name "^$1\$" >"$found" 2>/dev/null &
  local search=$!
  for _ in $(seq 100); do
    kill -0 "$search" 2>/dev/null || break
    kill -0 "$app_pid" 2>/dev/null || { kill "$search" 2>/dev/null; return 1; }
    sleep 0.1
  done
  kill "$search" 2>/dev/null && return 1
  wait "$search" 2>/dev/null
  head -n 1 "$found"
}

section_main_window() {
  screen_section
  "$app" >"$work/app.log" 2>&1 &
  app_pid=$!

  await_window "Advection Diffusion Simulator" >/dev/null || fail "the main window did not appear"

  view=""
  for _ in $(seq 50); do
    view=$("$probe" find-view 2>/dev/null) && break
    sleep 0.2
  done
  [ -n "$view" ] || fail "the field view was not found on the screen"
  read -r vx vy <<<"$view"
  echo "field view at $vx,$vy"

  "$probe" arrows "$vx" "$vy" || fail "the view does not show a black field with white arrows"

  # The design's offsets: the view is at (49, 81) of the client area, the button at (320, 296).
  cx=$((vx - 49))
  cy=$((vy - 81))
  xdotool mousemove --sync $((cx + 368)) $((cy + 316)) click 1
  sleep 0.3
  xdotool mousemove --sync $((vx + 75)) $((vy + 75)) click 1
  sleep 0.3
  "$probe" red $((vx + 70)) $((vy + 70)) 10 5 || fail "no red square where the field was clicked"

  xdotool mousemove --sync $((vx + 10)) $((vy + 20)) mousedown 3 \
    mousemove --sync $((vx + 60)) $((vy + 40)) mousemove --sync $((vx + 120)) $((vy + 60)) mouseup 3
  await_window 0 >/dev/null || fail "no slice window titled 0 appeared"

  # File > Exit through the menu's access keys, with the pointer over the main window.
  xdotool mousemove --sync $((cx + 600)) $((cy + 400))
  xdotool key alt+f
  sleep 0.3
  xdotool key x
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then fail "File > Exit did not end the program"; fi
  wait "$app_pid"
  status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  echo "the main window: the field view, a deposit, a slice window and File > Exit"
}

# A scenario's slice window opens over the main window, as a slice drawn by hand does. Without
# a window manager the server's stacking order is the order of the windows' creation and
# raising; xwininfo lists the root's children from the top down.
section_slice_above() {
  screen_section
  "$app" --slice 0,75,150,75 --paused >"$work/app-stack.log" 2>&1 &
  app_pid=$!
  await_window "Advection Diffusion Simulator" >/dev/null || fail "the main window did not appear with a slice"
  await_window 0 >/dev/null || fail "the scenario's slice window did not appear"
  stack=$(xwininfo -root -children | grep -oE '"(0|Advection Diffusion Simulator)"' | tr -d '"' | tr '\n' '|')
  [ "$stack" = "0|Advection Diffusion Simulator|" ] || fail "the slice window is not above the main window: $stack"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=""
  echo "a scenario's slice window opens above the main window"
}

# At a scale factor of 2 on this 1280 x 1024 screen the design position would put most of the
# main window off the screen; it must open where its top-left part, the Pause button included,
# is on the screen. A click half-way into a cell's 2 x 2 screen pixels must land in that cell.
section_scale_factor_2() {
  screen_section
  QT_SCALE_FACTOR=2 "$app" >"$work/app2.log" 2>&1 &
  app_pid=$!
  wid=$(await_window "Advection Diffusion Simulator") && [ -n "$wid" ] ||
    fail "the main window did not appear at scale factor 2"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "main window at scale factor 2: ${WIDTH}x${HEIGHT} at $X,$Y"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] || fail "the main window opens above or left of the screen"
  [ $((X + WIDTH)) -le 1280 ] || [ "$X" -eq 0 ] || fail "the main window runs off the right edge"
  [ $((Y + HEIGHT)) -le 1024 ] || [ "$Y" -eq 0 ] || fail "the main window runs off the bottom edge"

  view=""
  for _ in $(seq 50); do
    view=$("$probe" find-view 2 2>/dev/null) && break
    sleep 0.2
  done
  [ -n "$view" ] || fail "the field view was not found at scale factor 2"
  read -r vx vy <<<"$view"
  cx=$((vx - 2 * 49))
  cy=$((vy - 2 * 81))
  xdotool mousemove --sync $((cx + 2 * 368)) $((cy + 2 * 316)) click 1
  sleep 0.3
  # Screen pixel 121 is the right half of cell 60, pixel 71 the lower half of cell 35. A Medium
  # blob at cell (60, 35) covers columns 55 to 64 and rows 30 to 39, that is screen pixels 110 to
  # 129 and 60 to 79, clear of the arrows on rows 25 and 50.
  xdotool mousemove --sync $((vx + 121)) $((vy + 71)) click 1
  sleep 0.3
  "$probe" red $((vx + 110)) $((vy + 60)) 20 20 || fail "the blob at scale factor 2 is not where clicked"
  "$probe" black $((vx + 130)) $((vy + 60)) 2 20 || fail "the blob at scale factor 2 is one cell right"
  "$probe" black $((vx + 110)) $((vy + 80)) 20 2 || fail "the blob at scale factor 2 is one cell low"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=""
  echo "at scale factor 2 the main window is on the screen, and a click lands in its cell"
}

# A desktop's panels and docks are not part of a screen's available area, which the desktop
# announces on the root window as _NET_WORKAREA, and which Qt reads from there. With a work
# area of 1280 x 600 from y = 100, the design position (198, 277) would put the bottom of the
# 480 pixels high main window under the lower panel; it must open inside the work area.
section_work_area() {
  screen_section
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 100, 1280, 600" ||
    fail "could not announce a work area on the virtual screen"
  "$app" >"$work/app3.log" 2>&1 &
  app_pid=$!
  wid=$(await_window "Advection Diffusion Simulator") && [ -n "$wid" ] ||
    fail "the main window did not appear with a work area"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "main window in the work area 0,100 1280x600: ${WIDTH}x${HEIGHT} at $X,$Y"
  [ "$X" -ge 0 ] && [ "$Y" -ge 100 ] || fail "the main window opens above or left of the work area"
  [ $((X + WIDTH)) -le 1280 ] || fail "the main window runs off the work area's right edge"
  [ $((Y + HEIGHT)) -le 700 ] || fail "the main window runs under the panel below the work area"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=""
  echo "the main window opens inside the work area"
}

# With --chart-windows beside, four charts open beside the main window: none covers it, none
# covers another, and each lies on the 1280 x 1024 screen, whole without a work area.
section_beside() {
  screen_section
  xprop -root -remove _NET_WORKAREA 2>/dev/null || fail "could not remove the work area from the virtual screen"
  "$app" --chart-windows beside --slice 0,75,150,75 --slice 75,0,75,150 --slice 0,0,150,150 \
    --slice 0,150,150,0 --paused >"$work/app-beside.log" 2>&1 &
  app_pid=$!
  rects=()
  for title in "Advection Diffusion Simulator" 0 1 2 3; do
    wid=$(await_window "$title") && [ -n "$wid" ] || fail "no window titled $title with --chart-windows beside"
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    echo "beside: window $title ${WIDTH}x${HEIGHT} at $X,$Y"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
      fail "beside: window $title runs off the screen: ${WIDTH}x${HEIGHT} at $X,$Y"
    rects+=("$title|$X $Y $WIDTH $HEIGHT")
  done
  for ((a = 0; a < ${#rects[@]}; ++a)); do
    for ((b = a + 1; b < ${#rects[@]}; ++b)); do
      read -r ax ay aw ah <<<"${rects[a]#*|}"
      read -r bx by bw bh <<<"${rects[b]#*|}"
      if [ "$ax" -lt $((bx + bw)) ] && [ "$bx" -lt $((ax + aw)) ] &&
        [ "$ay" -lt $((by + bh)) ] && [ "$by" -lt $((ay + ah)) ]; then
        fail "beside: window ${rects[b]%%|*} covers window ${rects[a]%%|*}: ${rects[*]}"
      fi
    done
  done
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=""
  echo "--chart-windows beside: four charts beside the main window, none over it or over another"
}

run_sections "real window" "$@"
