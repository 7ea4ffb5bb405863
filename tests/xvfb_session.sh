# Sourced by the scripts that drive the built program on a virtual X screen. It makes a work
# folder ($work, unless one is set already, as cli_test_lib.sh sets it) and, on exit, ends the
# program started as $app_pid and the X server and removes the folder. xvfb_start [XVFB OPTION...] starts Xvfb on a free display (found with -displayfd)
# and points Qt at it; it returns 1, with Xvfb's last words in $xvfb_error, when it cannot.
# The server runs with -noreset: by default Xvfb resets whenever its last client leaves, and a
# program that connects during that reset is turned away, so a script that polls with short-lived
# xdotool calls while the program starts would now and then see it fail to connect.
work=${work:-$(mktemp -d)}
xvfb_pid=""
app_pid=""
xvfb_error=""
xvfb_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap xvfb_cleanup EXIT

xvfb_start() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset "$@" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  if [ ! -s "$work/display" ]; then
    xvfb_error=$(tail -n 3 "$work/xvfb.log")
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
  export QT_QPA_PLATFORM=xcb
  unset QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR
}
