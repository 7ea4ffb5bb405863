# Sourced by the scripts that test the built program from the command line, after they set
# $app. Each such script is a list of sections, shell functions named section_NAME, and ends
# with run_sections; tests/CMakeLists.txt reads the names from the script and makes each
# section a CTest test of its own, so that a run reports every failure, not the first only.
#
# Here: fail() and skip(), which end the section they are called in; run(), the program with no
# display at all; the shared setup; stop_by_signals, the loop of the stop signals; and
# run_sections.
fail() { echo "FAILED: $*"; exit 1; }
# A section that cannot run here, for want of a tool: reported as skipped (CTest's
# SKIP_RETURN_CODE), not as passed.
skip() { echo "SKIPPED: $*"; exit 77; }
# The sections' work folders are made under this one, which is removed on exit.
sections_root=$(mktemp -d)
trap 'rm -rf "$sections_root"' EXIT
# $work is the running section's work folder, its current folder too.
work=$sections_root
run() { env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$app" "$@"; }

# The built program on PATH under its own name, as a user's shell finds it: $work/bin.
app_on_path() {
  mkdir -p "$work/bin" && ln -sf "$app" "$work/bin/advection-diffusion" || fail "could not make $work/bin"
}

# The stop signals' loop. Each line of standard input is a case, "SIGNAL ARG...": `START SIGNAL
# ARG...` starts a run in the background, sets $pid to it and returns once the run is under way;
# SIGNAL then goes to that process, or with TARGET "group" to its whole process group, which the
# run must lead (as a Ctrl-C on a terminal or a closed terminal sends it); the run must end
# within SECONDS, with exit status 128 + the signal's number (130, 143 and 129 for INT, TERM and
# HUP); then `CHECK SIGNAL ARG...` checks what it left. The run writes its standard error to
# err in the current folder, which a failure shows.
#   stop_by_signals START CHECK SECONDS process|group <<'CASES' ... CASES
stop_by_signals() {
  local start=$1 check=$2 seconds=$3 target=$4 signal args status want
  while read -r signal args; do
    # shellcheck disable=SC2086
    "$start" "$signal" $args
    if [ "$target" = group ]; then
      [ "$(ps -o pgid= -p "$pid" | tr -d ' ')" = "$pid" ] || fail "SIG$signal: the run does not lead its process group"
      kill -"$signal" -- -"$pid"
    else
      kill -"$signal" "$pid"
    fi
    for _ in $(seq $((seconds * 20))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "SIG$signal did not end the run within $seconds s"; }
    wait "$pid"
    status=$?
    want=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$want" ] || fail "SIG$signal: exit status $status, expected $want ($(cat err))"
    # shellcheck disable=SC2086
    "$check" "$signal" $args
  done
}

# Runs the sections named as arguments, or with none every section, in the order the script
# defines them. Each runs in a subshell, in a work folder of its own made afresh, so that it
# needs nothing another section made and its failure ends it alone; every failure is reported,
# and the status is 1 if a section failed, 77 if every section asked for was skipped, else 0.
# TITLE names the script's checks in the last line.
#   run_sections TITLE "$@"
run_sections() {
  local title=$1 script=$0 all name status
  shift
  # The same pattern as tests/CMakeLists.txt's, which lists the sections for CTest.
  all=$(sed -n 's/^section_\([a-z0-9_]*\)() {.*$/\1/p' "$script")
  # shellcheck disable=SC2086
  [ $# -gt 0 ] || set -- $all
  for name; do
    declare -F "section_$name" >/dev/null ||
      fail "$script has no section \"$name\"; its sections are: $(echo $all)"
  done
  local failed=() skipped=()
  for name; do
    [ $# -eq 1 ] || echo "--- section $name"
    mkdir -m 700 "$sections_root/$name" || exit 1
    (work=$sections_root/$name && cd "$work" && "section_$name")
    status=$?
    case $status in
      0) ;;
      77) skipped+=("$name") ;;
      *) failed+=("$name") ;;
    esac
  done
  [ ${#skipped[@]} -eq 0 ] || echo "skipped: ${skipped[*]}"
  [ ${#failed[@]} -eq 0 ] || { echo "FAILED: ${#failed[@]} of $# sections: ${failed[*]}"; exit 1; }
  [ ${#skipped[@]} -lt $# ] || exit 77
  echo "$title: all checks passed ($(($# - ${#skipped[@]})) of $# sections run)"
}
