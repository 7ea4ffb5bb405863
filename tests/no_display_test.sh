#!/usr/bin/env bash
# Starts the built program where no display can be reached: with DISPLAY unset, and with DISPLAY
# naming a display that does not exist. Each time it must print one line that names the problem
# and what to do, and end with status 1, not abort. Qt's own command-line options still work:
# `-platform offscreen` starts the program without a display, and Qt's warnings about them reach
# standard error. Each section is a CTest test of its own; with no argument after the program
# every section runs, with names only those (tests/cli_test_lib.sh).
set -uo pipefail
app=$1
shift

source "$(dirname "$0")/cli_test_lib.sh"

# A display number nobody serves: no X socket and no lock file for it.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

check() {
  local name=$1 expect=$2
  shift 2
  timeout 20 env "$@" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$app" \
    >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, expected 1 ($(head -n 3 "$work/err"))"
  [ ! -s "$work/out" ] || fail "$name: printed on standard output: $(head -n 3 "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: expected one line, got: $(cat "$work/err")"
  grep -q -- "$expect" "$work/err" || fail "$name: the line does not say \"$expect\": $(cat "$work/err")"
  grep -q -- "QT_QPA_PLATFORM=offscreen" "$work/err" || fail "$name: the line gives no way out"
  echo "$name: $(cat "$work/err")"
}

section_display_unset() {
  check "DISPLAY unset" "no display is set" -u DISPLAY
}
section_display_nowhere() {
  check "DISPLAY nowhere" "cannot connect to display \":$free\"" DISPLAY=":$free"
}

section_platform_offscreen() {
  timeout 3 env -u DISPLAY XDG_RUNTIME_DIR="$work" "$app" -platform offscreen >"$work/out" 2>&1
  status=$?
  [ "$status" -eq 124 ] || fail "-platform offscreen: ended with status $status before the time-out: $(head -n 5 "$work/out")"
  echo "-platform offscreen: still running after 3 s"
}

# Qt's messages from the making of the application object are held back while it is made, in
# case the platform fails, and passed on afterwards: a style that does not exist draws a warning
# then, and the program runs on with the default style.
section_style_warning() {
  timeout 3 env -u DISPLAY XDG_RUNTIME_DIR="$work" "$app" -platform offscreen -style no-such-style \
    >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 124 ] || fail "-style no-such-style: ended with status $status before the time-out: $(head -n 5 "$work/err")"
  grep -q "invalid style override 'no-such-style'" "$work/err" ||
    fail "-style no-such-style: Qt's warning did not reach standard error: $(head -n 5 "$work/err")"
  echo "-style no-such-style: still running after 3 s, and Qt's warning was passed on"
}

# Qt's own messages read as the program's: each line with the program's name in front, whether it
# comes at once (an unset XDG_RUNTIME_DIR, which Qt 6.4 warns of and Qt 6.8 does not) or is held
# back while the application object is made (an unknown style, two lines), and in the user's
# QT_MESSAGE_PATTERN where one is set.
section_qt_messages() {
  while IFS='|' read -r name pattern; do
    timeout 2 env -u DISPLAY -u XDG_RUNTIME_DIR ${pattern:+QT_MESSAGE_PATTERN="$pattern"} \
      "$app" -platform offscreen -style no-such-style >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 124 ] || fail "$name: ended with status $status before the time-out: $(head -n 5 "$work/err")"
    # The second line of a two-line message is its own line, with the name in front of it too.
    tag=${pattern:+[warning] }
    for expect in "${tag}QApplication: invalid style override 'no-such-style'" \
      $'\tAvailable styles:'; do
      grep -qF -- "advection-diffusion: $expect" "$work/err" ||
        fail "$name: no line starts \"advection-diffusion: $expect\": $(cat "$work/err")"
    done
    if grep -qv '^advection-diffusion: ' "$work/err"; then
      fail "$name: a line without the program's name in front: $(grep -v '^advection-diffusion: ' "$work/err" | head -n 1)"
    fi
  done <<'CASES'
Qt's messages with XDG_RUNTIME_DIR unset|
Qt's messages in a QT_MESSAGE_PATTERN|[%{type}] %{message}
CASES
  echo "Qt's messages: each line starts with the program's name, in the user's pattern too"
}

run_sections "no display" "$@"
