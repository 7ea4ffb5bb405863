#!/usr/bin/env bash
# The Qt options the program passes over before Qt starts (QtOptions in cli/qt_options.cpp)
# are the ones the installed Qt takes: each, in each of its forms, on a real X display, where
# the xcb platform plugin's own options count too. Skips (exit 77) where Xvfb is missing.
set -uo pipefail
probe=$1

skip() { echo "SKIPPED: $*"; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
source "$(dirname "$0")/xvfb_session.sh"
xvfb_start || skip "Xvfb did not start: $xvfb_error"
export XDG_RUNTIME_DIR=$work

count=$("$probe" count) || { echo "FAILED: the probe did not run"; exit 1; }
failed=0
for ((k = 0; k < count; k++)); do
  for form in one-dash two-dashes equals; do
    "$probe" "$k" "$form" 2>/dev/null || { failed=1; echo "FAILED: option $k, $form"; }
  done
done
[ "$failed" -eq 0 ] || exit 1
echo "Qt options: all $count are taken by the installed Qt"
