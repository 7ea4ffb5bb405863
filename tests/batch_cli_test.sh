#!/usr/bin/env bash
# The built program's command line with no display at all (DISPLAY and QT_QPA_PLATFORM unset):
# --help and --version, usage errors (one line, exit status 2, nothing written), batch runs and
# their files, replacing files only with --force, a file that cannot be written, an overflow,
# and an interrupt. Each section is a CTest test of its own (tests/cli_test_lib.sh); with no
# argument after the program every section runs, with names only those:
#   bash tests/batch_cli_test.sh build/release/app/advection-diffusion signals held
set -uo pipefail
app=$1
shift

source "$(dirname "$0")/cli_test_lib.sh"
# The batch run whose files the sections "batch_files" and "force" read, into folder $1.
swirl_run() {
  run --batch --steps 20 --every 10 --flow swirl --deposit 40,75 --slice 0,75,150,75 --output "$1"
}

# --- help and version --------------------------------------------------------------------
section_help_version() {
  run --help >out 2>err || fail "--help: exit status $?"
  grep -q -- "--batch" out && grep -q -- "--slice <X0,Y0,X1,Y1>" out || fail "--help lists no options: $(head -5 out)"
  [ "$(run --version)" = "advection-diffusion 1.0.0" ] || fail "--version: $(run --version 2>&1)"
  echo "ok: --help and --version with no display"
}

# --- usage errors --------------------------------------------------------------------------
section_usage_errors() {
  mkdir usage && cd usage || exit 1
  while IFS='|' read -r args expect; do
    # shellcheck disable=SC2086
    run $args >out 2>err
    status=$?
    [ "$status" -eq 2 ] || fail "$args: exit status $status, expected 2 ($(head -3 err))"
    [ "$(wc -l <err)" -eq 1 ] || fail "$args: expected one line, got: $(cat err)"
    grep -qF -- "$expect" err || fail "$args: the line does not say '$expect': $(cat err)"
    grep -q "^advection-diffusion: " err || fail "$args: the line does not start with the program's name: $(cat err)"
    case $expect in
      --field*) ! grep -q "see --help" err || fail "$args: a file's fault sends the user to --help: $(cat err)" ;;
      *) grep -q "see --help$" err || fail "$args: the line does not end in 'see --help': $(cat err)" ;;
    esac
    [ "$(ls | grep -cv '^\(out\|err\)$')" -eq 0 ] || fail "$args: wrote $(ls)"
  done <<'CASES'
--batch --steps 10 --flow sideways|--flow "sideways"
--batch --steps 10 --diffusion 0.02|--diffusion "0.02"
--batch --steps 10 --diffusion 0,001|--diffusion "0,001"
--batch --steps 10 --blob-temperature 1.5|--blob-temperature "1.5"
--batch --steps 10 --deposit 151,0|--deposit "151,0"
--batch --steps 10 --slice 1,1,2,2 --slice 1,1,2,2 --slice 1,1,2,2 --slice 1,1,2,2 --slice 1,1,2,2|--slice "1,1,2,2"
--batch --steps 10 --paused|--paused
--steps 10|--steps
--batch|--batch
--batch --steps ten|--steps "ten"
--batch --steps 10 --flwo swirl|--flwo: unknown option
--batch --steps 10 stray|"stray": unexpected argument
--batch --steps 10 --field missing.csv|--field "missing.csv": cannot be read (No such file or directory)
--flwo swirl|--flwo: unknown option
--bogus=1|--bogus "1": unknown option
--batch -steps 5|-steps: unknown option; write options with two dashes, as --steps
-steps 5|-steps: unknown option
foo|"foo": unexpected argument
-platform offscreen stray|"stray": unexpected argument
--flow swirl -- x|"x": unexpected argument
CASES
  cd .. || exit 1
  printf '0,1\n2,3\n' >small.csv
  run --batch --steps 5 --field small.csv >out 2>err
  [ $? -eq 2 ] && grep -q '^advection-diffusion: --field "small.csv": in that file, line 1, value 2' err || fail "a field file of the wrong shape: $(cat err)"
  echo "ok: every usage error is one line, exit status 2, and nothing is written"
}

# --- a batch run and its files ---------------------------------------------------------------
section_batch_files() {
  swirl_run out1 >out 2>err || fail "batch run: exit status $? ($(cat err))"
  [ ! -s err ] || fail "batch run printed on stderr, which is not a terminal: $(cat err)"
  expected="field-00.csv field-00.png field-10.csv field-10.png field-20.csv field-20.png run.csv slice-0-00.csv slice-0-10.csv slice-0-20.csv"
  [ "$(ls out1 | tr '\n' ' ' | sed 's/ $//')" = "$expected" ] || fail "batch files: $(ls out1)"
  [ "$(wc -l <out1/field-20.csv)" -eq 151 ] || fail "field CSV has $(wc -l <out1/field-20.csv) lines"
  awk -F, 'NF != 151 { exit 1 }' out1/field-20.csv || fail "a field CSV line without 151 values"
  head -n 1 out1/slice-0-20.csv | grep -qx "sample,column,row,temperature" || fail "slice CSV header"
  [ "$(sed -n 1p out1/run.csv)" = "# advection-diffusion --batch --steps 20 --every 10 --output out1 --flow swirl --deposit 40,75 --slice 0,75,150,75" ] ||
    fail "the run record does not repeat the run: $(sed -n 1p out1/run.csv)"
  [ "$(sed -n 2p out1/run.csv)" = "step,time,field_csv,field_png,slice_0_csv" ] || fail "run record header"
  [ "$(sed -n 3p out1/run.csv)" = "0,0,field-00.csv,field-00.png,slice-0-00.csv" ] || fail "run record step 0"
  [ "$(wc -l <out1/run.csv)" -eq 5 ] || fail "run record lines: $(cat out1/run.csv)"
  file out1/field-20.png | grep -q "PNG image data, 151 x 151" || fail "field picture: $(file out1/field-20.png)"
  # Repeating the run from its record gives the same files.
  mkdir again && (cd again && eval "$(sed -n '1s/^# advection-diffusion/run/p' ../out1/run.csv)" 2>/dev/null) ||
    fail "the recorded command did not run again"
  cmp -s out1/field-20.csv again/out1/field-20.csv || fail "the repeated run differs"
  echo "ok: a batch run writes its files, in step order, and a record that repeats it"
}

# --- the progress line, on a terminal only ---------------------------------------------------
section_progress() {
  command -v script >/dev/null || skip "script(1) is missing"
  script -qec "env -u DISPLAY -u QT_QPA_PLATFORM '$app' --batch --steps 3000 --output tty" \
    /dev/null >tty.log 2>&1 || fail "batch run on a terminal: $(tail -3 tty.log)"
  grep -q $'\rstep 3000 of 3000, [0-9]* steps/s, 0 s left' tty.log ||
    fail "no progress line on a terminal: $(od -c tty.log | head -5)"
  script -qec "env -u DISPLAY -u QT_QPA_PLATFORM '$app' --batch --steps 3000 --output tty2 --quiet" \
    /dev/null >tty2.log 2>&1 || fail "quiet batch run on a terminal"
  grep -q "step" tty2.log && fail "--quiet still shows progress: $(cat tty2.log)"
  echo "ok: a progress line on a terminal, none with --quiet or off a terminal"
}

# --- existing files, and --force ---------------------------------------------------------
section_force() {
  swirl_run out1 >out 2>err || fail "the earlier run: exit status $? ($(cat err))"
  before=$(md5sum out1/field-20.csv)
  run --batch --steps 20 --every 10 --flow still --output out1 >out 2>err
  [ $? -eq 1 ] && grep -q "exists" err || fail "replacing without --force: $(cat err)"
  [ "$(md5sum out1/field-20.csv)" = "$before" ] || fail "a file was replaced without --force"
  run --batch --steps 20 --every 10 --flow still --output out1 --force >out 2>err ||
    fail "--force: exit status $? ($(cat err))"
  [ "$(md5sum out1/field-20.csv)" != "$before" ] || fail "--force did not replace the field"
  echo "ok: files are replaced only with --force"
}

# --- a file that cannot be written ---------------------------------------------------------
section_unwritable() {
  touch plainfile
  run --batch --steps 3 --output plainfile/sub >out 2>err
  [ $? -eq 1 ] && [ "$(wc -l <err)" -eq 1 ] || fail "an output folder under a plain file: $(cat err)"
  mkdir -p blocked/field-3.csv
  run --batch --steps 3 --output blocked --force >out 2>err
  [ $? -eq 1 ] && grep -q "could not write" err || fail "an unwritable file: $(cat err)"
  [ "$(ls -A blocked | tr '\n' ' ')" = "field-3.csv run.csv " ] ||
    fail "a temporary file was left behind: $(ls -A blocked)"
  echo "ok: a file that cannot be written stops the run with exit status 1"
}

# --- an overflow -----------------------------------------------------------------------------
section_overflow() {
  awk 'BEGIN { for (r = 0; r < 151; ++r) { line = ""; for (c = 0; c < 151; ++c) line = line (c ? "," : "") ((r + c) % 2 ? "1e+308" : "-1e+308"); print line } }' >huge.csv
  run --batch --steps 50 --field huge.csv --scheme lax-wendroff --diffusion 0.01 --output over >out 2>err
  status=$?
  [ "$status" -eq 3 ] || fail "overflow: exit status $status, expected 3 ($(cat err))"
  grep -q "^advection-diffusion: step 1 at time 0 would overflow" err || fail "overflow message: $(cat err)"
  grep -qF -- '--scheme upwind' err && grep -qF -- '--field "over/field-00.csv"' err ||
    fail "overflow advice: $(cat err)"
  cmp -s huge.csv over/field-00.csv || fail "the field after an overflow is not the one before the failed step"
  echo "ok: an overflow stops the run with the field as it was, exit status 3"
}

# --- an interrupt, a hang-up and a kill ---------------------------------------------------------
# Every file the record lists is whole, and the record lists every output whose files are all
# there: the step, the time and the names of each.
record_matches_files() {
  local dir=$1 listed
  listed=$(tail -n +3 "$dir/run.csv" | cut -d, -f3- | tr ',' '\n' | sort)
  [ "$listed" = "$(ls "$dir" | grep -v '^run\.csv$' | sort)" ] ||
    fail "$dir: the record lists $(echo $listed | head -c 300) but the folder holds $(ls "$dir" | head -20)"
  # One wc for all the field files: a run with an output at every step leaves hundreds.
  local short
  short=$(wc -l "$dir"/field-*.csv | awk '$2 != "total" && $1 != 151 { print $2; exit }')
  [ -z "$short" ] || fail "$dir: $short is not whole"
}
# A run into folder $1 with an output every $2 steps (1000 unless given) of $3 steps
# (100000000 unless given: a run with an output at every step is given fewer, so that the disk
# has room for all its outputs, which the run checks).
start_long_run() {
  local steps=${3:-100000000}
  # exec: the signal goes to the program itself, not to a shell that ignores it.
  (exec env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$app" --batch --steps "$steps" \
    --every "${2:-1000}" --output "$1" >out 2>err) &
  pid=$!
  local first
  first=$(printf 'field-%0*d.csv' "${#steps}" 0)
  for _ in $(seq 600); do [ -s "$1/$first" ] && break; sleep 0.05; done
  sleep 0.3
}
# With an output every 1000 steps the run stops between outputs, or now and then right after
# one; with an output at every step it stops right after one, whenever the signal comes. Either
# way the step it stopped at is listed once, with one set of files.
signal_run() { start_long_run "sig$1-$2" "$2" "$3"; }
signal_left() {
  local signal=$1 every=$2 steps=$3 dir=sig$1-$2 twice stopped last
  [ -s "$dir/run.csv" ] || fail "SIG$signal: no run record"
  ls -a "$dir" | grep -vq '^\(\.\|\.\.\|run\.csv\|field-[0-9]*\.\(csv\|png\)\)$' &&
    fail "SIG$signal: left behind $(ls -a "$dir" | grep -v '^\(\.\|\.\.\|run\.csv\|field-[0-9]*\.\(csv\|png\)\)$')"
  twice=$(tail -n +3 "$dir/run.csv" | cut -d, -f1 | sort -n | uniq -d | head -5)
  [ -z "$twice" ] || fail "SIG$signal, every $every: the record lists step $twice twice: $(tail -n 3 "$dir/run.csv")"
  record_matches_files "$dir"
  # The step it stopped at is written, and is the record's last line.
  stopped=$(sed -n "s/^advection-diffusion: interrupted after step \\([0-9]*\\) of $steps; the outputs of step \\1 are written\$/\\1/p" err)
  [ -n "$stopped" ] || fail "SIG$signal: $(cat err)"
  last=$(tail -n 1 "$dir/run.csv")
  [ "${last%%,*}" -eq "$stopped" ] && [ -s "$dir/$(printf 'field-%0*d.csv' "${#steps}" "$stopped")" ] ||
    fail "SIG$signal: stopped after step $stopped, but the last output is: $last"
}
section_signals() {
  stop_by_signals signal_run signal_left 5 process <<'CASES'
INT 1000 100000000
TERM 1000 100000000
HUP 1000 100000000
INT 1 5000
TERM 1 5000
HUP 1 5000
CASES
  echo "ok: SIGINT, SIGTERM and SIGHUP end the run with its last step written, exit status 130, 143 and 129"
}

# SIGKILL gives the program no say: the record, written as the run goes, still lists exactly the
# outputs that are whole.
section_sigkill() {
  start_long_run sigKILL
  kill -KILL $pid
  wait $pid 2>/dev/null
  [ "$(wc -l <sigKILL/run.csv)" -ge 3 ] || fail "SIGKILL: the record lists no output: $(cat sigKILL/run.csv)"
  record_matches_files sigKILL
  # A temporary file a killed run left behind, as a kill in the middle of a write leaves one. A run
  # with --force into the folder removes it, as it removes the earlier run's files.
  touch sigKILL/.field-000001000.csv.999999999-0.part sigKILL/.notes.999999999-0.part sigKILL/notes.txt
  run --batch --steps 20 --every 10 --output sigKILL --force >out 2>err || fail "--force after a kill: $(cat err)"
  [ "$(ls -A sigKILL | tr '\n' ' ')" = ".notes.999999999-0.part field-00.csv field-00.png field-10.csv field-10.png field-20.csv field-20.png notes.txt run.csv " ] ||
    fail "--force after a kill left: $(ls -A sigKILL | head -20)"
  echo "ok: SIGKILL leaves a record of the whole outputs, and --force clears what the killed run left"
}

# --- --force replaces a whole run -------------------------------------------------------------
section_force_whole_run() {
  run --batch --steps 100 --every 10 --slice 0,0,150,150 --output mixed >out 2>err || fail "first run: $(cat err)"
  touch mixed/field-15.csv mixed/mine.csv
  run --batch --steps 100 --every 25 --output mixed --force >out 2>err || fail "second run: $(cat err)"
  [ "$(ls mixed | tr '\n' ' ')" = "field-000.csv field-000.png field-025.csv field-025.png field-050.csv field-050.png field-075.csv field-075.png field-100.csv field-100.png field-15.csv mine.csv run.csv " ] ||
    fail "--force left two runs in one folder: $(ls mixed | tr '\n' ' ')"
  # A record naming files outside the folder, or not of this program's naming, removes nothing.
  mkdir rogue && touch outside.csv rogue/keep.csv
  printf '# advection-diffusion\nstep,time,field_csv,field_png\n0,0,../outside.csv,keep.csv\n' >rogue/run.csv
  run --batch --steps 2 --output rogue --force >out 2>err || fail "run over a rogue record: $(cat err)"
  [ -e outside.csv ] && [ -e rogue/keep.csv ] || fail "a record's names removed files that are no output"
  echo "ok: --force leaves one run in its folder, removing only the earlier run's listed outputs"
}

# --- targets refused before the first step --------------------------------------------------
# An output folder that is a file, an animation or a recording that is a folder, and a target
# whose folder is missing, is a file or cannot be written: exit status 1, one line naming the
# option, its value and the reason, and nothing written. The animation's rows need no encoder
# (the refusal comes before it starts): a stand-in ffmpeg that would fail is on PATH. The rows
# whose folder cannot be written run as nobody, for whom the mode bits count.
section_targets() {
  mkdir -p targets/bin targets/adir.mp4 targets/adir.session targets/ro targets/rt targets/rt0 && cd targets || exit 1
  printf '#!/bin/sh\nexit 9\n' >bin/ffmpeg && chmod +x bin/ffmpeg && touch plainfile
  # nobody reaches this folder through the work folders above it.
  chmod 755 "$sections_root" "$work" && chmod 777 . && chmod 555 ro && chmod 700 rt rt0
  # Root is not held back by the mode bits, so it runs those rows as nobody; anyone else as itself.
  # nobody runs a copy of the program in the work folder, since the build may lie where nobody
  # cannot reach (under /root, say).
  [ "$(id -u)" -eq 0 ] && { chown 65534:65534 rt && cp "$app" "$work/program" || exit 1; }
  while IFS='|' read -r who args expect; do
    before=$(find . | sort)
    as=() runtime=$PWD/rt0 program=$app
    [ "$who" = nobody ] && [ "$(id -u)" -eq 0 ] &&
      as=(setpriv --reuid=65534 --regid=65534 --clear-groups) runtime=$PWD/rt program=$work/program
    # shellcheck disable=SC2086
    timeout 20 "${as[@]}" env -u DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" \
      PATH="$PWD/bin:$PATH" "$program" $args >../out 2>../err
    status=$?
    [ "$status" -eq 1 ] || fail "$args: exit status $status, expected 1 ($(cat ../err))"
    [ "$(wc -l <../err)" -eq 1 ] || fail "$args: expected one line, got: $(cat ../err)"
    grep -qxF -- "advection-diffusion: $expect" ../err || fail "$args: expected '$expect', got: $(cat ../err)"
    [ "$(find . | sort)" = "$before" ] || fail "$args: wrote $(find . -newer ../out)"
  done <<'CASES'
root|--batch --steps 3 --output plainfile|--output "plainfile": not a folder; give a folder for the outputs
root|--batch --steps 3 --output plainfile --force|--output "plainfile": not a folder; give a folder for the outputs
root|--batch --steps 3 --output nowhere/out|--output "nowhere/out": its folder "nowhere" does not exist; make it first, or choose another
root|--batch --steps 3 --output plainfile/sub|--output "plainfile/sub": its folder "plainfile" is not a folder
nobody|--batch --steps 3 --output ro/out|--output "ro/out": its folder "ro" cannot be written (Permission denied)
root|--batch --steps 3 --every 1 --animation adir.mp4|--animation "adir.mp4": a folder; give a file name
root|--batch --steps 3 --every 1 --animation adir.mp4 --force --output o|--animation "adir.mp4": a folder; give a file name
root|--batch --steps 3 --every 1 --animation nowhere/a.mp4|--animation "nowhere/a.mp4": its folder "nowhere" does not exist; make it first, or choose another
root|--batch --steps 3 --every 1 --animation plainfile/a.gif|--animation "plainfile/a.gif": its folder "plainfile" is not a folder
nobody|--batch --steps 3 --every 1 --animation ro/a.mkv|--animation "ro/a.mkv": its folder "ro" cannot be written (Permission denied)
root|--record adir.session|--record "adir.session": a folder; give a file name
root|--record adir.session --force|--record "adir.session": a folder; give a file name
root|--record nowhere/a.session|--record "nowhere/a.session": its folder "nowhere" does not exist; make it first, or choose another
nobody|--record ro/a.session|--record "ro/a.session": its folder "ro" cannot be written (Permission denied)
CASES
  cd .. || exit 1
  chmod 700 "$sections_root" "$work"
  echo "ok: a target that is a folder, or whose folder is missing or cannot be written, is refused before the first step, exit status 1"
}

# --- two runs into one folder ------------------------------------------------------------------
# A run holds its output folder for as long as it writes: a second run into it stops before its
# first step, with or without --force, and writes nothing. Held here by flock(1) for as long as
# the second run takes, then by a real run; once that run is killed, its lock is gone with it.
section_held() {
  mkdir held && touch held/notes.txt
  for force in "" --force; do
    # shellcheck disable=SC2086
    flock held env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$app" --batch --steps 3 \
      --output held $force >out 2>err
    status=$?
    [ "$status" -eq 1 ] || fail "a held folder $force: exit status $status, expected 1 ($(cat err))"
    [ "$(cat err)" = 'advection-diffusion: --output "held": another run is writing to it; wait until that run ends, or choose another folder' ] ||
      fail "a held folder $force: $(cat err)"
    [ "$(ls -A held)" = notes.txt ] || fail "a held folder $force: written: $(ls -A held)"
  done
  # The current folder, held, is named as such.
  (cd held && flock . env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$app" --batch --steps 3 >../out 2>../err)
  [ $? -eq 1 ] && grep -qxF 'advection-diffusion: the current folder: another run is writing to it; wait until that run ends, or choose another folder' err ||
    fail "the current folder, held: $(cat err)"
  start_long_run busy
  run --batch --steps 3 --output busy --force >out 2>err
  status=$?
  [ "$status" -eq 1 ] && grep -qF -- '--output "busy": another run is writing to it' err ||
    fail "a second run into a running one's folder: exit status $status ($(cat err))"
  kill -KILL $pid
  wait $pid 2>/dev/null
  run --batch --steps 3 --output busy --force >out 2>err || fail "after the first run was killed: $(cat err)"
  [ "$(tail -n 1 busy/run.csv | cut -d, -f1)" = 3 ] || fail "the run after the kill: $(cat busy/run.csv)"
  echo "ok: a second run into a folder another run writes stops before its first step, --force or not, and a killed run's lock goes with it"
}

# --- the outputs a run will write, and the room for them ----------------------------------------
section_outputs_count() {
  command -v script >/dev/null || skip "script(1) is missing"
  script -qec "env -u DISPLAY -u QT_QPA_PLATFORM '$app' --batch --steps 3000 --every 1000 --output tty3" \
    /dev/null >tty3.log 2>&1 || fail "batch run on a terminal: $(tail -3 tty3.log)"
  grep -q '^advection-diffusion: 4 outputs to write into "tty3", at step 0, every 1000 steps and at step 3000' tty3.log ||
    fail "no line saying how many outputs: $(head -3 tty3.log)"
  grep -q $'\rstep 3000 of 3000, [0-9]* steps/s, 0 s left, output [34] of 4 ([0-9]* KB each)' tty3.log ||
    fail "the progress line does not count the outputs: $(od -c tty3.log | tail -5)"
  script -qec "env -u DISPLAY -u QT_QPA_PLATFORM '$app' --batch --steps 3000 --every 1000 --output tty4 --quiet" \
    /dev/null >tty4.log 2>&1 || fail "quiet batch run on a terminal"
  [ ! -s tty4.log ] || fail "--quiet still says: $(cat tty4.log)"
  echo "ok: on a terminal a run says how many outputs it writes, and --quiet hides it"
}
# Two thousand million outputs of a cold field, at about 56 KB each, need far more room than any
# disk here has: the run stops after its first output, which is whole and in the record.
section_no_room() {
  timeout 60 env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$app" --batch \
    --steps 2000000000 --every 1 --output huge >out 2>err
  status=$?
  [ "$status" -eq 1 ] || fail "a run that needs more room than there is: exit status $status ($(cat err))"
  grep -qE '^advection-diffusion: the output folder "huge" has room for [0-9.]+ [KMGT]B, but the 2000000000 outputs still to write need about [0-9.]+ (TB|PB), at [0-9.]+ KB each; the run stopped after the output of step 0, which is written whole; give a larger --every, or make room$' err ||
    fail "the message of a run without room: $(cat err)"
  [ "$(tail -n +3 huge/run.csv)" = "0,0,field-0000000000.csv,field-0000000000.png" ] ||
    fail "the record of a run without room: $(cat huge/run.csv)"
  record_matches_files huge
  echo "ok: a run that would fill the disk stops after its first output, with the room needed and the room there is"
}

run_sections "batch command line" "$@"
