#!/usr/bin/env bash
# The built program's batch outputs with no display (DISPLAY and QT_QPA_PLATFORM unset): which
# steps are written and under which names, the run record (its command repeated by a POSIX
# shell, a line per output, after an overflow too), the record as a file a run would replace,
# files left whole when a write fails part-way, the progress line in the middle of a run, and
# -h and -v. Each section is a CTest test of its own; with no argument after the program every
# section runs, with names only those (tests/cli_test_lib.sh).
set -uo pipefail
app=$1
shift

source "$(dirname "$0")/cli_test_lib.sh"
# The record's lines after its command and header.
outputs() { tail -n +3 "$1"; }
# A field file: 151 lines of 151 values, value (r, c) being a * ((r * p + c * q) % m).
field() {
  awk -v a="$1" -v p="$2" -v q="$3" -v m="$4" 'BEGIN { for (r = 0; r < 151; ++r) { line = "";
    for (c = 0; c < 151; ++c) line = line (c ? "," : "") a * ((r * p + c * q) % m); print line } }'
}
# Whether a field CSV is whole: 151 lines of 151 values, the last line ended.
whole_field() {
  awk -F, 'NF != 151 { bad = 1 } END { exit bad || NR != 151 }' "$1" && [ -z "$(tail -c 1 "$1")" ]
}

# --- the output steps and their names ------------------------------------------------------
# Outputs at step 0, at each multiple of K and at step N, and nowhere else; the step in the
# names padded to the width of N.
section_steps_and_names() {
  while IFS='|' read -r steps every names; do
    dir="o$steps-$every"
    run --batch --steps "$steps" --every "$every" --flow swirl --deposit 40,75 --output "$dir" \
      >out 2>err || fail "--steps $steps --every $every: exit status $? ($(cat err))"
    want=$(for n in $names; do echo "field-$n.csv"; echo "field-$n.png"; done; echo run.csv)
    [ "$(ls "$dir")" = "$(echo "$want" | LC_ALL=C sort)" ] ||
      fail "--steps $steps --every $every wrote: $(ls "$dir" | tr '\n' ' ')"
    want=$(for n in $names; do echo "$((10#$n)),field-$n.csv,field-$n.png"; done)
    [ "$(outputs "$dir/run.csv" | cut -d, -f1,3,4)" = "$want" ] ||
      fail "--steps $steps --every $every: the record lists $(outputs "$dir/run.csv" | cut -d, -f1 | tr '\n' ' ')"
  done <<'CASES'
10|5|00 05 10
9|5|0 5 9
7|3|0 3 6 7
CASES
  # Exactly N steps: step 9 of a run of 9 steps is step 9 of a longer run, field and time.
  run --batch --steps 18 --every 9 --flow swirl --deposit 40,75 --output o18-9 >out 2>err ||
    fail "--steps 18 --every 9: exit status $? ($(cat err))"
  cmp -s o9-5/field-9.csv o18-9/field-09.csv || fail "step 9 of a run of 9 steps is not step 9"
  [ "$(outputs o9-5/run.csv | sed -n 3p | cut -d, -f2)" = "$(outputs o18-9/run.csv | sed -n 2p | cut -d, -f2)" ] ||
    fail "the time of step 9: $(outputs o9-5/run.csv | sed -n 3p) against $(outputs o18-9/run.csv | sed -n 2p)"
  echo "ok: outputs at step 0, at multiples of K and at N only, named with the width of N"
}

# --- the run record as a file a run would replace ----------------------------------------------
section_only_record() {
  mkdir onlyrecord && echo "an earlier record" >onlyrecord/run.csv
  run --batch --steps 3 --output onlyrecord >out 2>err
  status=$?
  [ "$status" -eq 1 ] || fail "a folder holding only run.csv: exit status $status, expected 1 ($(cat err))"
  grep -q "run.csv" err || fail "the refusal does not name run.csv: $(cat err)"
  [ "$(ls -A onlyrecord)" = "run.csv" ] && [ "$(cat onlyrecord/run.csv)" = "an earlier record" ] ||
    fail "a folder holding only run.csv was written: $(ls -A onlyrecord)"
  echo "ok: without --force, an earlier run.csv alone stops the run before anything is written"
}

# --- the record's command, repeated by a POSIX shell ------------------------------------------
section_record_command() {
  app_on_path
  field 0.1 1 2 11 >plain.csv
  field 0.05 3 1 17 >"my field.csv"
  field 0.125 2 5 9 >-odd.csv
  field 0.25 1 1 5 >--odd.csv
  i=0
  while read -r line; do
    i=$((i + 1))
    eval "set -- $line"
    mkdir "rec$i" "again$i"
    cp -- plain.csv "my field.csv" -odd.csv --odd.csv "rec$i" && cp -- "rec$i"/* "again$i" || exit 1
    (cd "rec$i" && run --batch "$@" >../out 2>../err) || fail "$line: exit status $? ($(cat err))"
    record=$(find "rec$i" -name run.csv)
    command=$(sed -n '1s/^# //p' "$record")
    (cd "again$i" && env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" PATH="$work/bin:$PATH" \
      sh -c "$command" >../out 2>../err) || fail "$line: the record's command failed: $command ($(cat err))"
    diff -r "rec$i" "again$i" >/dev/null || fail "$line: the record's command gave other files: $command"
  done <<'CASES'
--steps 5 --flow swirl --deposit 30,75
--steps 4 --every 2 --output "it's here" --field "my field.csv" --deposit 30,75 --slice 0,75,150,75
--steps 3 --output=-out --field=-odd.csv --flow explode
--steps 3 --every 2 --output="--out dir" --field=--odd.csv --scheme lax-wendroff --blob-temperature 0.3
CASES
  echo "ok: the record's first line, run by sh, repeats the run byte for byte"
}

# --- a line break in a path: the record's command stays one line, and bash repeats the run ----
# Such a value is written as $'...', which bash reads (sh on Debian, dash, does not).
section_line_break() {
  app_on_path
  mkdir nl1 nl2
  field 0.1 1 2 11 >$'nl1/my\nfield.csv'
  cp -- nl1/* nl2/ || exit 1
  (cd nl1 && run --batch --steps 4 --every 2 --output $'new\nline' --field $'my\nfield.csv' \
    --slice 0,75,150,75 >../out 2>../err) || fail "a line break in --output: exit status $? ($(cat err))"
  record=$'nl1/new\nline/run.csv'
  command=$(sed -n '1s/^# //p' "$record")
  [ "$(sed -n 2p "$record" | cut -d, -f1-2)" = "step,time" ] ||
    fail "the record's command is not one line: $(head -n 3 "$record" | cat -A)"
  case $command in
    *" --output \$'new\\nline' --field \$'my\\nfield.csv' "*) ;;
    *) fail "the record's command does not quote the line breaks as \$'...': $command" ;;
  esac
  (cd nl2 && env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" PATH="$work/bin:$PATH" \
    bash -c "$command" >../out 2>../err) || fail "bash did not repeat the run: $command ($(cat err))"
  diff -r nl1 nl2 >/dev/null || fail "the repeated run gave other files: $command"
  echo "ok: a line break in a path keeps the record's command one line, which bash repeats"
}

# --- an overflow with an output at every step --------------------------------------------------
# A field of waves whose step overflows under Lax-Wendroff after a few good steps.
section_overflow() {
  awk 'BEGIN { split("0 0.7 1 0.7 0 -0.7 -1 -0.7", p, " "); for (r = 0; r < 151; ++r) { line = "";
    for (c = 0; c < 151; ++c) line = line (c ? "," : "") sprintf("%.17g", 5e303 * p[c % 8 + 1] * p[r % 8 + 1]);
    print line } }' >waves.csv
  run --batch --steps 50 --every 1 --field waves.csv --flow diag-down --scheme lax-wendroff \
    --diffusion 0 --output over >out 2>err
  status=$?
  [ "$status" -eq 3 ] || fail "overflow: exit status $status, expected 3 ($(cat err))"
  last=$(outputs over/run.csv | tail -n 1 | cut -d, -f1)
  [ "$last" -ge 2 ] 2>/dev/null || fail "the overflow came before two good steps: $(cat over/run.csv)"
  [ "$(outputs over/run.csv | cut -d, -f1)" = "$(seq 0 "$last")" ] ||
    fail "the record's lines after an overflow: $(outputs over/run.csv | cut -d, -f1 | tr '\n' ' ')"
  fields=(over/field-*.csv)
  [ "${#fields[@]}" -eq $((last + 1)) ] || fail "field files: $(ls over)"
  echo "ok: an overflow with --every 1 leaves one record line per good step"
}

# --- a write that fails part-way ----------------------------------------------------------------
# With files limited to 50 KiB and SIGXFSZ ignored, writes past the limit fail with EFBIG: the
# swirl run's field-00.csv fits, its field-10.csv does not.
limited() {
  (trap '' XFSZ && ulimit -f 50 && exec env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
    "$app" --batch --steps 20 --every 10 --flow swirl --deposit 40,75 --slice 0,75,150,75 "$@")
}
section_partial_write() {
  run --batch --steps 20 --every 10 --flow still --deposit 75,75 --slice 0,75,150,75 --output good \
    >out 2>err || fail "the earlier run: exit status $? ($(cat err))"
  cp -r good earlier
  for dir in good fresh; do
    force=()
    [ $dir = good ] && force=(--force)
    limited --output "$dir" "${force[@]}" >out 2>err
    status=$?
    [ "$status" -eq 1 ] || fail "$dir: a write past the file size limit: exit status $status ($(cat err))"
    grep -q "field-10.csv" err || fail "$dir: the failure does not name field-10.csv: $(cat err)"
    for f in "$dir"/* "$dir"/.[!.]*; do
      [ -e "$f" ] || continue
      name=${f#"$dir"/}
      cmp -s "$f" "earlier/$name" && continue
      case $name in
        field-*.csv) whole_field "$f" ;;
        field-*.png) [ "$(tail -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = 49454e44ae426082 ] ;;
        slice-0-*.csv) [ "$(wc -l <"$f")" -eq 152 ] && [ -z "$(tail -c 1 "$f")" ] ;;
        run.csv) outputs "$f" | while IFS=, read -r _ _ files; do
            for g in ${files//,/ }; do [ -s "$dir/$g" ] || exit 1; done
          done ;;
        *) false ;;
      esac || fail "$dir: $name is neither the earlier file nor a whole new one"
    done
    [ ! -e "$dir/field-10.csv" ] || cmp -s "$dir/field-10.csv" earlier/field-10.csv ||
      fail "$dir: field-10.csv was replaced by a write that failed"
  done
  echo "ok: a write that fails part-way leaves every file whole, and an earlier run's as it was"
}

# --- the progress line in the middle of a run -----------------------------------------------------
section_progress() {
  command -v script >/dev/null || skip "script(1) is missing"
  script -qec "env -u DISPLAY -u QT_QPA_PLATFORM '$app' --batch --steps 20000 --output tty" \
    /dev/null >tty.log 2>&1 || fail "batch run on a terminal: $(tail -3 tty.log)"
  tr '\r' '\n' <tty.log | sed -n 's/^step \([0-9]*\) of \([0-9]*\),.*/\1 \2/p' >progress
  awk 'BEGIN { last = 0 } $2 != 20000 || $1 <= last || ($1 % 64 && $1 != 20000) { exit 1 }
       $1 < 20000 { middle = 1 } { last = $1 } END { exit !middle || last != 20000 }' progress ||
    fail "the progress line's steps: $(tr '\n' ' ' <progress)"
  echo "ok: the progress line counts the steps done in the middle of a run"
}

# --- -h and -v ----------------------------------------------------------------------------------
section_short_options() {
  while IFS='|' read -r short long; do
    run "$short" >short.out 2>short.err || fail "$short: exit status $? ($(cat short.err))"
    run "$long" >long.out 2>long.err || fail "$long: exit status $?"
    [ -s long.out ] && cmp -s short.out long.out && cmp -s short.err long.err ||
      fail "$short does not answer as $long: $(head -3 short.out short.err)"
  done <<'CASES'
-h|--help
-v|--version
CASES
  echo "ok: -h and -v answer as --help and --version with no display"
}
run_sections "batch outputs" "$@"
