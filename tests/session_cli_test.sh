#!/usr/bin/env bash
# The built program's sessions from the command line: a recording refused before the window
# opens (an unwritable path, an existing file), one replaced with --force, a window killed in the
# middle of a session whose recording still replays up to its last line, and bad session files,
# each one line and exit status 2 with nothing written. The window runs on the offscreen
# platform; batch runs have no display at all.
set -uo pipefail
app=$1

source "$(dirname "$0")/cli_test_lib.sh"
batch() { run --batch "$@"; }

# --- a recording that cannot start -----------------------------------------------------------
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

# --- a recording another window is writing -----------------------------------------------------
# A recording is held by its open file for as long as it is written: a second window recording
# to it stops before it opens, with or without --force, and leaves the file as it was. Held here
# by flock(1) on the file for as long as the second window takes.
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

# --- a window killed in the middle of a session ----------------------------------------------
(exec env -u DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$app" --flow swirl \
  --deposit 40,75 --slice 0,75,150,75 --record taken.session --force >out 2>err) &
pid=$!
for _ in $(seq 100); do grep -q -- '--slice' taken.session 2>/dev/null && break; sleep 0.05; done
sleep 0.5
kill -KILL $pid
wait $pid 2>/dev/null
[ "$(sed -n 3,5p taken.session | tr '\n' '|')" = "--flow swirl|--deposit 40,75|--slice 0,75,150,75|" ] ||
  fail "the recording does not start with the window's options: $(cat taken.session)"
batch --play taken.session --steps 20 --every 10 --output replay --quiet >out 2>err ||
  fail "the killed window's recording did not replay: $(cat err)"
[ -s replay/field-00.csv ] && [ -s replay/slice-0-20.csv ] || fail "the replay wrote $(ls replay)"
echo "ok: a killed window's recording replays up to its last line"

# --- a recording window stopped by a signal ends as Exit does --------------------------------
for signal in INT TERM HUP; do
  (exec env -u DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$app" --flow diag-down \
    --deposit 40,40 --record "sig$signal.session" >out 2>err) &
  pid=$!
  for _ in $(seq 100); do grep -q -- '--deposit' "sig$signal.session" 2>/dev/null && break; sleep 0.05; done
  sleep 0.5
  kill -"$signal" $pid
  wait $pid
  status=$?
  [ "$status" -eq 0 ] || fail "SIG$signal: the recording window ended with status $status"
  last=$(tail -n 1 "sig$signal.session")
  steps=${last#--at }
  [ "$last" != "$steps" ] && [ "$steps" -gt 0 ] || fail "SIG$signal: the recording ends with: $last"
  batch --play "sig$signal.session" --output "sig$signal" --quiet >out 2>err || fail "SIG$signal replay: $(cat err)"
  [ "$(tail -n 1 "sig$signal/run.csv" | cut -d, -f1)" -eq "$steps" ] ||
    fail "SIG$signal: the replay did not run to step $steps: $(tail -n 1 "sig$signal/run.csv")"
done
echo "ok: SIGINT, SIGTERM and SIGHUP end a recording window with the steps it took, which a replay runs to"

# --- bad session files -----------------------------------------------------------------------
mkdir folder.session
printf -- '--flow swirl\n--flow sideways\n' >bad.session
printf -- '--flow swirl\n--batch\n' >batch.session
printf -- '--flow swirl\n\000\n' >binary.session
head -c 1048577 /dev/zero | tr '\0' '#' >big.session
while IFS='|' read -r file expect; do
  batch --play "$file" --output none >out 2>err
  status=$?
  [ "$status" -eq 2 ] || fail "--play $file: exit status $status, expected 2 ($(cat err))"
  [ "$(wc -l <err)" -eq 1 ] || fail "--play $file: not one line: $(cat err)"
  grep -qF -- "$expect" err || fail "--play $file: the line does not say '$expect': $(cat err)"
  [ ! -e none ] || fail "--play $file: wrote $(ls none)"
done <<'CASES'
missing.session|--play "missing.session": cannot be read (No such file or directory)
folder.session|--play "folder.session": a folder
bad.session|bad.session: line 2: --flow "sideways": unknown flow
batch.session|batch.session: line 2: --batch: not in a session file
binary.session|--play "binary.session": not a text file
big.session|--play "big.session": larger than the 1 MiB a session file may have
CASES
echo "ok: a bad session file is one line and exit status 2, and nothing is written"

# --- an animation of a session needs --every -------------------------------------------------
# Without it the animation would be one frame; the advice counts the session's steps.
printf -- '--flow swirl\n--deposit 40,75\n--at 5000\n' >lecture.session
batch --play lecture.session --animation lecture.mp4 >out 2>err
status=$?
[ "$status" -eq 2 ] || fail "--animation without --every: exit status $status, expected 2 ($(cat err))"
grep -qxF -- "advection-diffusion: --animation \"lecture.mp4\": needs --every K, the steps from one frame to the next (without it the only frame is the last step's); for about 10 s at 25 frames a second take the run's steps / 250: --every 20 for these 5000 steps; see --help" err ||
  fail "--animation without --every: $(cat err)"
[ ! -e lecture.mp4 ] && [ ! -e run.csv ] || fail "--animation without --every wrote $(ls)"
echo "ok: a session's animation without --every is a usage error that says how to choose it"
echo "sessions from the command line: all checks passed"
