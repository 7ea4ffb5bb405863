#!/usr/bin/env bash
# The built program's sessions from the command line: a recording refused before the window
# opens (an unwritable path, an existing file), one replaced with --force, a window killed in the
# middle of a session whose recording still replays up to its last line, and bad session files,
# each one line and exit status 2 with nothing written. The window runs on the offscreen
# platform; batch runs have no display at all. Each section is a CTest test of its own; with no
# argument after the program every section runs, with names only those (tests/cli_test_lib.sh).
set -uo pipefail
app=$1
shift

source "$(dirname "$0")/cli_test_lib.sh"
batch() { run --batch "$@"; }

# --- a recording that cannot start -----------------------------------------------------------
section_record_refused() {
  touch taken.session
  while IFS='|' read -r file expect; do
    timeout 10 env -u DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$app" \
      --record "$file" >out 2>err
    status=$?
    [ "$status" -eq 1 ] || fail "--record $file: exit status $status, expected 1 ($(cat err))"
    grep -c . err | grep -qx 1 || fail "--record $file: not one line: $(cat err)"
    grep -qF -- "advection-diffusion: --record \"$file\": $expect" err || fail "--record $file: $(cat err)"
  done <<'CASES'
no/such/folder/a.session|its folder "no/such/folder" does not exist; make it first, or choose another
taken.session|exists; give --force to replace it
CASES
  echo "ok: a recording that cannot be opened, or would replace a file, stops before the window"
}

# --- a recording another window is writing -----------------------------------------------------
# A recording is held by its open file for as long as it is written: a second window recording
# to it stops before it opens, with or without --force, and leaves the file as it was. Held here
# by flock(1) on the file for as long as the second window takes.
section_record_held() {
  printf -- '--flow swirl\n--at 5\n' >held.session
  for force in "" --force; do
    # shellcheck disable=SC2086
    flock held.session timeout 10 env -u DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" \
      "$app" --record held.session $force >out 2>err
    status=$?
    [ "$status" -eq 1 ] || fail "a held recording $force: exit status $status, expected 1 ($(cat err))"
    [ "$(cat err)" = 'advection-diffusion: --record "held.session": another run is writing to it; wait until that run ends, or choose another file' ] ||
      fail "a held recording $force: $(cat err)"
    [ "$(cat held.session)" = "$(printf -- '--flow swirl\n--at 5')" ] || fail "a held recording $force was written: $(cat held.session)"
  done
  echo "ok: a recording another run holds stops the second window before it opens, --force or not"
}

# --- a window killed in the middle of a session ----------------------------------------------
section_killed_window() {
  (exec env -u DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$app" --flow swirl \
    --deposit 40,75 --slice 0,75,150,75 --record taken.session --force >out 2>err) &
  pid=$!
  for _ in $(seq 600); do grep -q -- '--slice' taken.session 2>/dev/null && break; sleep 0.05; done
  sleep 0.5
  kill -KILL $pid
  wait $pid 2>/dev/null
  [ "$(sed -n 3,5p taken.session | tr '\n' '|')" = "--flow swirl|--deposit 40,75|--slice 0,75,150,75|" ] ||
    fail "the recording does not start with the window's options: $(cat taken.session)"
  batch --play taken.session --steps 20 --every 10 --output replay --quiet >out 2>err ||
    fail "the killed window's recording did not replay: $(cat err)"
  [ -s replay/field-00.csv ] && [ -s replay/slice-0-20.csv ] || fail "the replay wrote $(ls replay)"
  echo "ok: a killed window's recording replays up to its last line"
}

# A window recording with the options given after its folder, started in that folder; it waits
# until the recording holds line $3 whole, then kills the window, which gives it no say.
record_until() {
  local folder=$1 file=$2 line=$3
  shift 3
  (cd "$folder" && exec env -u DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$app" \
    "$@" >"$work/out" 2>"$work/err") &
  pid=$!
  for _ in $(seq 400); do grep -qxF -- "$line" "$file" 2>/dev/null && break; sleep 0.05; done
  kill -KILL $pid
  wait $pid 2>/dev/null
  grep -qxF -- "$line" "$file" || fail "the recording $file never held '$line': $(cat "$file") $(cat err)"
}

# --- --force replaces a longer recording whole -----------------------------------------------
# The new recording alone is left, with nothing of the old file after it.
section_force_longer() {
  { for n in $(seq 200); do echo "# a line of an older, longer recording: $n"; done; echo "--at 999"; } >long.session
  record_until . long.session '--deposit 75,75' --flow still --deposit 75,75 --record long.session --force
  [ "$(grep -c . long.session)" -eq 4 ] && [ "$(head -c 1 long.session)" = "#" ] &&
    [ "$(tail -n +3 long.session)" = "$(printf -- '--flow still\n--deposit 75,75')" ] ||
    fail "--record --force left more than the new recording: $(head -c 600 long.session)"
  echo "ok: --record with --force replaces a longer file whole"
}

# --- a recorded --field path resolves from the recording's folder ----------------------------
# The window runs in a folder of its own, two levels below the field file and the recording's
# folder; a replay from a third folder finds the same file.
section_field_path() {
  batch --steps 5 --flow swirl --deposit 40,75 --output made --quiet >out 2>err || fail "the field file: $(cat err)"
  mkdir -p win/deep rec elsewhere
  record_until win/deep rec/field.session '--deposit 1,1' --field ../../made/field-5.csv --deposit 1,1 \
    --record ../../rec/field.session
  (cd elsewhere && batch --play ../rec/field.session --steps 1 --every 1 --output replay --quiet >../out 2>../err) ||
    fail "the recording's --field is not found from its folder: $(cat err); it holds: $(grep -- --field rec/field.session)"
  batch --field made/field-5.csv --deposit 1,1 --steps 1 --every 1 --output direct --quiet >out 2>err ||
    fail "the field file given directly: $(cat err)"
  cmp -s direct/field-0.csv elsewhere/replay/field-0.csv ||
    fail "the recorded --field names another file than the one the window loaded"
  echo "ok: a recorded --field path resolves from the recording's folder"
}

# --- a recording window stopped by a signal ends as Exit does --------------------------------
# It then ends with the status a batch run gives for the signal, so that a script can tell an
# interrupt from a close.
recording_window() {
  local signal=$1
  (exec env -u DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$app" --flow diag-down \
    --deposit 40,40 --record "sig$signal.session" >out 2>err) &
  pid=$!
  for _ in $(seq 600); do grep -q -- '--deposit' "sig$signal.session" 2>/dev/null && break; sleep 0.05; done
  sleep 0.5
}
recording_replays() {
  local signal=$1 last steps
  last=$(tail -n 1 "sig$signal.session")
  steps=${last#--at }
  [ "$last" != "$steps" ] && [ "$steps" -gt 0 ] || fail "SIG$signal: the recording ends with: $last"
  batch --play "sig$signal.session" --output "sig$signal" --quiet >out 2>err || fail "SIG$signal replay: $(cat err)"
  [ "$(tail -n 1 "sig$signal/run.csv" | cut -d, -f1)" -eq "$steps" ] ||
    fail "SIG$signal: the replay did not run to step $steps: $(tail -n 1 "sig$signal/run.csv")"
}
section_signals() {
  stop_by_signals recording_window recording_replays 10 process <<'CASES'
INT
TERM
HUP
CASES
  echo "ok: SIGINT, SIGTERM and SIGHUP end a recording window with the steps it took, which a replay runs to, and exit status 130, 143 and 129"
}

# --- bad session files -----------------------------------------------------------------------
section_bad_files() {
  mkdir folder.session
  printf -- '--flow swirl\n--flow sideways\n' >bad.session
  printf -- '--flow swirl\n--batch\n' >batch.session
  printf -- '--flow swirl\n--animation shared.webm\n--at 5\n' >animation.session
  printf -- '--flow swirl\n\000\n' >binary.session
  head -c 1048577 /dev/zero | tr '\0' '#' >big.session
  while IFS='|' read -r file expect; do
    batch --play "$file" --output none >out 2>err
    status=$?
    [ "$status" -eq 2 ] || fail "--play $file: exit status $status, expected 2 ($(cat err))"
    [ "$(wc -l <err)" -eq 1 ] || fail "--play $file: not one line: $(cat err)"
    grep -qF -- "$expect" err || fail "--play $file: the line does not say '$expect': $(cat err)"
    [ ! -e none ] || fail "--play $file: wrote $(ls none)"
    [ ! -e shared.webm ] || fail "--play $file: wrote the animation its file names"
  done <<'CASES'
missing.session|--play "missing.session": cannot be read (No such file or directory)
folder.session|--play "folder.session": a folder
bad.session|bad.session: line 2: --flow "sideways": unknown flow
batch.session|batch.session: line 2: --batch: not in a session file
animation.session|animation.session: line 2: --animation "shared.webm": not in a session file
binary.session|--play "binary.session": not a text file
big.session|--play "big.session": larger than the 1 MiB a session file may have
CASES
  echo "ok: a bad session file is one line and exit status 2, and nothing is written"
}
# --- a session file that is no regular file; a field file's fault in a session --------------
# A named pipe with no writer would hold the run forever if it were opened: it is refused at
# once, as a device is, and in a session file a field file's fault has the session's place in
# front and names its own line as the field file's.
section_not_regular() {
  mkfifo pipe.session
  mkdir sub
  printf -- '# by hand\n--field nothere.csv\n' >sub/m.session
  printf '0,1\n2,3\n' >sub/small.csv
  printf -- '--flow swirl \n--field   small.csv  \n' >sub/s.session
  while IFS='|' read -r mode file expect; do
    if [ "$mode" = window ]; then
      timeout 10 env -u DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$app" \
        --play "$file" >out 2>err
    else
      timeout 10 env -u DISPLAY -u QT_QPA_PLATFORM "$app" --batch --play "$file" --steps 1 \
        --output none >out 2>err
    fi
    status=$?
    [ "$status" -eq 2 ] || fail "$mode --play $file: exit status $status, expected 2 ($(cat err))"
    [ "$(wc -l <err)" -eq 1 ] || fail "$mode --play $file: not one line: $(cat err)"
    [ "$(cat err)" = "advection-diffusion: $expect" ] || fail "$mode --play $file: $(cat err)"
    [ ! -e none ] || fail "$mode --play $file: wrote $(ls none)"
  done <<'CASES'
batch|pipe.session|--play "pipe.session": cannot be read (a named pipe, not a regular file); see --help
window|pipe.session|--play "pipe.session": cannot be read (a named pipe, not a regular file); see --help
batch|/dev/null|--play "/dev/null": cannot be read (a character device, not a regular file); see --help
batch|sub/m.session|sub/m.session: line 2: --field "sub/nothere.csv": cannot be read (No such file or directory)
window|sub/s.session|sub/s.session: line 2: --field "sub/small.csv": in that file, line 1, value 2: the line ends after 2 values, 151 expected
CASES
  echo "ok: a named pipe or a device is refused at once; a field file's fault names the session's line"
}

# --- a recording of a field file whose name holds a line break --------------------------------
# The window records the start-up --field in the $'...' form, which --play reads back.
section_line_break() {
  batch --steps 3 --every 3 --flow swirl --deposit 40,75 --output seed --quiet || fail "seed: $?"
  cp seed/field-3.csv $'new\nline.csv'
  (exec env -u DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$app" \
    --field $'new\nline.csv' --flow wave --record nl.session >out 2>err) &
  pid=$!
  for _ in $(seq 600); do grep -q -- '--flow wave' nl.session 2>/dev/null && break; sleep 0.05; done
  sleep 0.3
  kill -TERM $pid
  wait $pid
  grep -qxF -- "--field \$'new\\nline.csv'" nl.session ||
    fail "the recording does not hold the field file in \$'...': $(cat -A nl.session)"
  [ "$(tail -n 1 nl.session | cut -c1-5)" = "--at " ] || fail "the recording stopped: $(cat -A nl.session)"
  batch --play nl.session --steps 1 --every 1 --output nlreplay --quiet >out 2>err ||
    fail "the recording with a line break in a path did not replay: $(cat err)"
  cmp -s seed/field-3.csv nlreplay/field-0.csv || fail "the replay did not load the field file"
  echo "ok: a field file's name with a line break is recorded as \$'...' and replays"
}

# --- an animation of a session needs --every -------------------------------------------------
# Without it the animation would be one frame; the advice counts the session's steps.
section_animation_every() {
  printf -- '--flow swirl\n--deposit 40,75\n--at 5000\n' >lecture.session
  batch --play lecture.session --animation lecture.mp4 >out 2>err
  status=$?
  [ "$status" -eq 2 ] || fail "--animation without --every: exit status $status, expected 2 ($(cat err))"
  grep -qxF -- "advection-diffusion: --animation \"lecture.mp4\": needs --every K, the steps from one frame to the next (without it the only frame is the last step's); for about 10 s at 25 frames a second take the run's steps / 250: --every 20 for these 5000 steps; see --help" err ||
    fail "--animation without --every: $(cat err)"
  [ ! -e lecture.mp4 ] && [ ! -e run.csv ] || fail "--animation without --every wrote $(ls)"
  echo "ok: a session's animation without --every is a usage error that says how to choose it"
}
run_sections "sessions from the command line" "$@"
