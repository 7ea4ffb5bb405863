# Sourced by the scripts that test the built program from the command line, after they set
# $app: fail(), a work folder ($work, the current folder from here on) removed on exit, and
# run(), the program with no display at all.
fail() { echo "FAILED: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
run() { env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$app" "$@"; }
