#!/usr/bin/env bash
# Runs the README's examples as a user would copy them: every block marked
# `<!-- readme-test: sh -->` in a POSIX shell, with the built program on PATH under its own
# name, then every block marked `<!-- readme-test: python -->` in the same folder. The window's
# commands open on the offscreen platform and must still be running after two seconds. The two
# kinds are two sections, each a CTest test of its own; the Python blocks read the files the
# shell blocks write, so that section runs the shell blocks first. With no argument after the
# README both run, with names only those (tests/cli_test_lib.sh). The blocks marked
# `<!-- readme-test: python-module -->` use the Python module: they run with the folder given
# after the README (the build's python folder, or - where the module is not built) on
# PYTHONPATH, after the shell blocks, and must hold what the batch run of those wrote.
set -uo pipefail
app=$1
readme=$2
module_dir=$3
shift 3

source "$(dirname "$0")/cli_test_lib.sh"

# The program under its own name in $work/bin, and the folder $work/run the blocks run in. A
# batch run is the program itself; the window is started on the offscreen platform and ended by
# SIGTERM after two seconds, which it must outlive. A recording window gets its two seconds from
# when its recording holds its first action, the start-up's, written as the window plays it once
# shown: a slow machine (a sanitizer build on two busy cores) then still records steps for the
# replay after it.
readme_setup() {
  mkdir "$work/bin" "$work/run"
  cat >"$work/bin/advection-diffusion" <<WRAP
#!/bin/sh
record=""
previous=""
for a in "\$@"; do
  [ "\$a" = --batch ] && exec env -u DISPLAY -u QT_QPA_PLATFORM "$app" "\$@"
  [ "\$previous" = --record ] && record=\$a
  case \$a in --record=*) record=\${a#--record=} ;; esac
  previous=\$a
done
XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen "$app" "\$@" &
pid=\$!
if [ -n "\$record" ]; then
  for _ in \$(seq 600); do grep -qv '^#' "\$record" 2>/dev/null || ! kill -0 \$pid 2>/dev/null && break; sleep 0.1; done
fi
sleep 2
kill -0 \$pid 2>/dev/null || { wait \$pid; echo "the window ended early with status \$?" >&2; exit 1; }
kill -TERM \$pid
wait \$pid
exit 0
WRAP
  chmod +x "$work/bin/advection-diffusion"
}

# The blocks of one kind, each followed by a line holding only the marker of its end.
blocks() {
  awk -v kind="$1" '
    $0 == "<!-- readme-test: " kind " -->" { want = 1; next }
    want && /^```/ && !inside { inside = 1; next }
    inside && /^```/ { inside = 0; want = 0; print "#--end--"; next }
    inside { print }
  ' "$readme"
}

# Every shell block, in $work/run; a failure names the block, after the words $1.
shell_blocks() {
  local count=0 block
  while IFS= read -r -d '' block; do
    count=$((count + 1))
    (cd "$work/run" && PATH="$work/bin:$PATH" sh -e -c "$block") >"$work/out" 2>&1 ||
      fail "$1README shell block $count: $(tail -n 5 "$work/out")"
  done < <(blocks sh | awk '/^#--end--$/ { printf "%s%c", block, 0; block = ""; next } { block = block $0 "\n" }')
  [ "$count" -ge 1 ] || fail "no shell block is marked in the README"
  echo "ok: $count shell block(s) of the README ran"
}

section_shell_blocks() {
  readme_setup
  shell_blocks ""
}

python=/usr/bin/python3
# Run after a block that reads the files with pandas, with its names: what pandas gave must be
# the files' values bit for bit, each value's text read by Python's float(), which is exact. The
# slice's temperatures against the field CSV of its step, the record's times against its text.
exact='
import struct as _struct
def _bits(values):
    return [_struct.pack("<d", float(v)) for v in values]
def _differ(got, want):
    return sum(g != w for g, w in zip(_bits(got), _bits(want))) + abs(len(got) - len(want))
_field = [[float(x) for x in line.split(",")] for line in open("run1/field-160.csv")]
_n = _differ(profile.temperature, [_field[r][c] for r, c in zip(profile.row, profile.column)])
if _n or len(profile) != 151:
    raise SystemExit(f"{_n} of {len(profile)} slice temperatures differ from the field CSV")
_times = [float(line.split(",")[1]) for line in open("run1/run.csv").read().splitlines()[2:]]
_n = _differ(record.time, _times)
if _n:
    raise SystemExit(f"{_n} of {len(_times)} times differ from the record")
'
# Runs every README block marked KIND with $python in the run folder, each block that names
# PATTERN followed by CHECK; LABEL names the blocks in messages. Sets pcount to the blocks run
# and checked to those checked.
python_blocks() {
  local kind=$1 pattern=$2 check=$3 label=$4 block code
  pcount=0
  checked=0
  while IFS= read -r -d '' block; do
    pcount=$((pcount + 1))
    code=$block
    case $block in *"$pattern"*) code="$block$check" checked=$((checked + 1)) ;; esac
    (cd "$work/run" && "$python" -c "$code") >"$work/out" 2>&1 ||
      fail "README $label block $pcount: $(tail -n 5 "$work/out")"
    echo "$label block $pcount printed: $(tail -n 1 "$work/out")"
  done < <(blocks "$kind" | awk '/^#--end--$/ { printf "%s%c", block, 0; block = ""; next } { block = block $0 "\n" }')
}
section_python_blocks() {
  [ -x "$python" ] || fail "$python is missing; scripts/setup.sh installs it"
  readme_setup
  shell_blocks "setting up the Python blocks: "
  python_blocks python pandas.read_csv "$exact" "Python"
  [ "$pcount" -ge 1 ] || fail "no Python block is marked in the README"
  [ "$checked" -ge 1 ] || fail "no Python block of the README reads the files with pandas"
  echo "ok: $pcount Python block(s) of the README ran, what pandas read checked bit for bit"
}

# Run after a block that names run1's files, which steps the module as run1 was stepped, with
# its names:
# the simulation's field, time and slice must be run1's files at step 160 bit for bit, each
# value's text read by Python's float(), which is exact.
module_exact='
import struct as _struct
def _bits(values):
    return [_struct.pack("<d", float(v)) for v in values]
_field = [float(x) for line in open("run1/field-160.csv") for x in line.split(",")]
if _bits(sim.field.ravel()) != _bits(_field):
    raise SystemExit("the field of the simulation differs from run1/field-160.csv")
_time = open("run1/run.csv").read().splitlines()[-1].split(",")[1]
if _bits([sim.time]) != _bits([_time]):
    raise SystemExit(f"the time of the simulation, {sim.time!r}, differs from run1/run.csv: {_time}")
_slice = [float(line.split(",")[3]) for line in open("run1/slice-0-160.csv").read().splitlines()[1:]]
if _bits(sim.samples(slot)["temperature"]) != _bits(_slice):
    raise SystemExit("the slice of the simulation differs from run1/slice-0-160.csv")
'
section_python_module_blocks() {
  [ "$module_dir" != - ] || skip "the Python module is not built here"
  [ -x "$python" ] || fail "$python is missing; scripts/setup.sh installs it"
  readme_setup
  shell_blocks "setting up the Python module's blocks: "
  # The README's PYTHONPATH line, run in the project's folder, names the folder of the build
  # ./run.sh makes; where the suite runs on that build, the blocks run with that line's value.
  local line path
  line=$(blocks pythonpath | grep -v '^#--end--$')
  [ -n "$line" ] || fail "no PYTHONPATH line is marked in the README"
  path=$(cd "$(dirname "$readme")" && sh -e -c "$line"$'\nprintf %s "$PYTHONPATH"')
  if [ "$(realpath -m "$path")" = "$(realpath -m "$module_dir")" ]; then
    module_dir=$path
    echo "ok: the README's PYTHONPATH line names the build's module: $path"
  elif [ "$(realpath -m "$module_dir")" = "$(realpath -m "$(dirname "$readme")/build/release/python")" ]; then
    fail "the README's PYTHONPATH line names $path, not ./run.sh's build's $module_dir"
  else
    echo "the README's PYTHONPATH line names $path, not this build's $module_dir"
  fi
  PYTHONPATH=$module_dir python_blocks python-module run1/ "$module_exact" "Python module"
  mcount=$pcount
  [ "$mcount" -ge 1 ] || fail "no Python module block is marked in the README"
  [ "$checked" -ge 1 ] || fail "no Python module block of the README compares with run1"
  echo "ok: $mcount Python module block(s) of the README ran, checked bit for bit against run1"
}

run_sections "README examples" "$@"
