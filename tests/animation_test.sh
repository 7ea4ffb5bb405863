#!/usr/bin/env bash
# The built program's animations (--animation, --fps, --scale) with no display (DISPLAY and
# QT_QPA_PLATFORM unset), checked with Debian's ffmpeg and ffprobe: the frames are the field
# pictures pixel for pixel, each format's frame count, size and rate, the scaled PNG outputs,
# the run record, usage errors, a missing ffmpeg, encoders that fail, a full file system, an
# overflow, signals, and an existing animation without --force. Each section is a CTest test of
# its own; with no argument after the program every section runs, with names only those
# (tests/cli_test_lib.sh).
set -uo pipefail
app=$1
shift

source "$(dirname "$0")/cli_test_lib.sh"
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null ||
  fail "ffmpeg and ffprobe are missing; scripts/setup.sh installs them (package ffmpeg)"
python=/usr/bin/python3
"$python" -c 'import numpy' 2>/dev/null || fail "$python with numpy is missing; scripts/setup.sh installs it"
# The record's lines after its command and header.
outputs() { tail -n +3 "$1"; }
# "frames,width,height,rate" of a video file's first stream, every frame decoded and counted.
probe() {
  ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames,width,height,r_frame_rate -of csv=p=0 "$1" </dev/null |
    awk -F, '{ print $4 "," $1 "," $2 "," $3 }'
}
# Every frame of a video, or every picture of a list of PNG files, as raw rgb24.
raw_frames() { ffmpeg -nostdin -v error -i "$1" -f rawvideo -pix_fmt rgb24 - >"$2"; }
raw_pngs() {
  local out=$1
  shift
  : >"$out"
  for f in "$@"; do ffmpeg -nostdin -v error -i "$f" -f rawvideo -pix_fmt rgb24 - >>"$out" || return 1; done
}
# Whether the frames in raw file $1 (width $3) are the pictures in raw file $2 (width $4, all
# square), each magnified $5 times with each cell a block of $5 x $5 pixels, the frame padded at
# the right and bottom with black up to its own size.
frames_are_pictures() {
  "$python" - "$@" <<'PY'
import sys, numpy
frames_path, pictures_path, fw, pw, scale = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
frames = numpy.fromfile(frames_path, numpy.uint8).reshape(-1, fw, fw, 3)
pictures = numpy.fromfile(pictures_path, numpy.uint8).reshape(-1, pw, pw, 3)
if len(frames) != len(pictures):
    sys.exit(f"{len(frames)} frames for {len(pictures)} pictures")
want = numpy.zeros_like(frames)
want[:, :pw * scale, :pw * scale] = pictures.repeat(scale, axis=1).repeat(scale, axis=2)
for k in range(len(frames)):
    if not numpy.array_equal(frames[k], want[k]):
        bad = numpy.argwhere((frames[k] != want[k]).any(axis=2))
        sys.exit(f"frame {k} differs at {len(bad)} pixels, the first at row, column {tuple(bad[0])}")
PY
}
# The container a file is by its own first bytes, where ffprobe names Matroska and WebM alike:
# an EBML header's DocType ("ebml:webm", "ebml:matroska"), an ISO media file's major brand
# ("ftyp:isom"), or a GIF's signature ("gif:GIF89a").
container() {
  "$python" - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read(4096)
def vint(at, marker):
    # An EBML variable-length integer at `at`: an element's ID keeps its length marker, a size
    # does not.
    first, length = data[at], 1
    while length < 8 and not first & (0x80 >> (length - 1)):
        length += 1
    value = first if marker else first & ((0x80 >> (length - 1)) - 1)
    for b in data[at + 1:at + length]:
        value = value << 8 | b
    return value, at + length
if data[:4] == b"\x1a\x45\xdf\xa3":
    size, at = vint(4, False)
    end = at + size
    while at < end:
        ident, at = vint(at, True)
        size, at = vint(at, False)
        if ident == 0x4282:
            print("ebml:" + data[at:at + size].rstrip(b"\0").decode())
            sys.exit()
        at += size
    sys.exit("an EBML header without a DocType")
elif data[4:8] == b"ftyp":
    print("ftyp:" + data[8:12].decode())
elif data[:6] in (b"GIF87a", b"GIF89a"):
    print("gif:" + data[:6].decode())
else:
    print("unknown: " + data[:16].hex())
PY
}
# Nothing but the named entries in a folder, hidden ones included.
holds_only() {
  local dir=$1
  shift
  [ "$(ls -A "$dir" | LC_ALL=C sort | tr '\n' ' ')" = "$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ')" ] ||
    fail "$dir holds $(ls -A "$dir" | tr '\n' ' '), expected $*"
}
scenario=(--flow swirl --deposit 40,75 --deposit 110,40 --slice 0,75,150,75 --slice 20,10,140,130)

# --- the frames are the pictures ------------------------------------------------------------
# A lossless animation and the PNG outputs of the same run: every frame is its step's picture,
# magnified 4 times (the default) or as --scale says, and the PNGs are as --scale draws them.
section_frames() { # timeout 300
  while IFS='|' read -r scale frame_side png_side; do
    dir=same$scale
    args=()
    [ "$scale" = default ] || args=(--scale "$scale")
    run --batch --steps 40 --every 5 --output "$dir" --animation "$dir.mkv" "${args[@]}" \
      "${scenario[@]}" >out 2>err || fail "--scale $scale: exit status $? ($(cat err))"
    pngs=("$dir"/field-*.png)
    [ "${#pngs[@]}" -eq 9 ] || fail "--scale $scale: $(ls "$dir")"
    [ "$(probe "$dir.mkv")" = "9,$frame_side,$frame_side,25/1" ] ||
      fail "--scale $scale: the animation is $(probe "$dir.mkv"), expected 9,$frame_side,$frame_side,25/1"
    raw_frames "$dir.mkv" frames.raw && raw_pngs pictures.raw "${pngs[@]}" || fail "decoding $dir"
    frames_are_pictures frames.raw pictures.raw "$frame_side" "$png_side" $((frame_side / png_side)) ||
      fail "--scale $scale: the frames are not the pictures"
  done <<'CASES'
default|604|151
1|151|151
3|453|453
8|1208|1208
CASES
  # The PNG outputs with --scale are the pictures of one pixel a cell, magnified exactly.
  for scale in 3 8; do
    raw_pngs small.raw samedefault/field-*.png && raw_pngs large.raw same$scale/field-*.png ||
      fail "decoding the PNGs"
    frames_are_pictures large.raw small.raw $((151 * scale)) 151 "$scale" ||
      fail "the PNGs of --scale $scale are not the pictures magnified"
    file same$scale/field-40.png | grep -q "PNG image data, $((151 * scale)) x $((151 * scale))" ||
      fail "--scale $scale: $(file same$scale/field-40.png)"
  done
  echo "ok: every frame is its step's picture, and the PNGs with --scale are it magnified exactly"
}

# --- each format --------------------------------------------------------------------------------
# Frame count, size (H.264's padded to even sides), rate, codec and container of each format,
# and nothing but the animation and the record written.
section_formats() {
  while IFS='|' read -r name options expect codec kind; do
    mkdir "fmt-$name" && cd "fmt-$name" || exit 1
    # shellcheck disable=SC2086
    run --batch --steps 30 --every 3 --animation "$name" $options "${scenario[@]}" >out 2>err ||
      fail "$name: exit status $? ($(cat err))"
    [ "$(probe "$name")" = "$expect" ] || fail "$name: $(probe "$name"), expected $expect"
    [ "$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$name" </dev/null)" = "$codec" ] ||
      fail "$name: not $codec"
    [ "$(container "$name")" = "$kind" ] || fail "$name: the container is $(container "$name"), expected $kind"
    # The whole file decodes without an error.
    ffmpeg -nostdin -v error -i "$name" -f null - 2>decode.err && [ ! -s decode.err ] || fail "$name: $(cat decode.err)"
    rm -f decode.err
    holds_only . "$name" run.csv out err
    cd .. || exit 1
  done <<'CASES'
a.mp4||11,604,604,25/1|h264|ftyp:isom
b.mp4|--scale 3 --fps 30|11,454,454,30/1|h264|ftyp:isom
c.webm|--fps 12|11,604,604,12/1|vp9|ebml:webm
d.gif|--fps 20 --scale 2|11,302,302,20/1|gif|gif:GIF89a
e.mkv|--scale 1 --fps 120|11,151,151,120/1|ffv1|ebml:matroska
F.MKV|--scale 1|11,151,151,25/1|ffv1|ebml:matroska
CASES
  [ "$(ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt -of csv=p=0 fmt-a.mp4/a.mp4 </dev/null)" = yuv420p ] ||
    fail "the .mp4 is not yuv420p"
  echo "ok: .mp4, .webm, .gif and .mkv with the frames, size, rate, codec and container asked for"
}

# --- the run record ---------------------------------------------------------------------------
# Alone, --animation writes the record with the animation and each step's frame; with --output,
# after the field files' columns. A name that needs quoting in CSV is quoted.
section_record() {
  mkdir rec && cd rec || exit 1
  run --batch --steps 10 --every 5 --animation "my, \"odd\" one.gif" --fps 10 --flow swirl >out 2>err ||
    fail "record: exit status $? ($(cat err))"
  [ "$(sed -n 1p run.csv)" = "# advection-diffusion --batch --steps 10 --every 5 --animation 'my, \"odd\" one.gif' --fps 10 --flow swirl" ] ||
    fail "the record's command: $(sed -n 1p run.csv)"
  [ "$(sed -n 2p run.csv)" = "step,time,animation,frame" ] || fail "the record's header: $(sed -n 2p run.csv)"
  [ "$(outputs run.csv | cut -d, -f1)" = "$(printf '0\n5\n10')" ] || fail "the record's steps: $(cat run.csv)"
  "$python" -c '
import csv, sys
rows = list(csv.reader(open("run.csv")))[2:]
assert [r[2:] for r in rows] == [["my, \"odd\" one.gif", str(k)] for k in range(3)], rows
' || fail "the record's animation and frames: $(cat run.csv)"
  cd .. || exit 1
  run --batch --steps 10 --every 5 --output recfields --animation recfields.mkv --slice 0,75,150,75 >out 2>err ||
    fail "record with --output: exit status $? ($(cat err))"
  [ "$(sed -n 2p recfields/run.csv)" = "step,time,field_csv,field_png,slice_0_csv,animation,frame" ] ||
    fail "the record's header with --output: $(sed -n 2p recfields/run.csv)"
  [ "$(outputs recfields/run.csv | cut -d, -f1,3-)" = "0,field-00.csv,field-00.png,slice-0-00.csv,recfields.mkv,0
5,field-05.csv,field-05.png,slice-0-05.csv,recfields.mkv,1
10,field-10.csv,field-10.png,slice-0-10.csv,recfields.mkv,2" ] || fail "the record with --output: $(cat recfields/run.csv)"
  # The record's command, run by sh, makes the same animation, frame for frame.
  mkdir again && app_on_path
  (cd again && env -u DISPLAY -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" \
    sh -c "$(sed -n '1s/^# //p' ../recfields/run.csv)" >../out 2>../err) ||
    fail "the record's command: $(cat err)"
  raw_frames recfields.mkv first.raw && raw_frames again/recfields.mkv second.raw && cmp -s first.raw second.raw ||
    fail "the record's command made another animation"
  echo "ok: the record names the animation and each step's frame, and its command repeats it"
}

# --- usage errors and a missing ffmpeg ----------------------------------------------------------
section_usage_errors() {
  mkdir usage nowhere && cd usage || exit 1
  while IFS='|' read -r path args expect; do
    # shellcheck disable=SC2086
    env -u DISPLAY -u QT_QPA_PLATFORM PATH="$path" "$app" $args >out 2>err
    status=$?
    [ "$status" -eq 2 ] || fail "$args: exit status $status, expected 2 ($(head -3 err))"
    [ "$(wc -l <err)" -eq 1 ] || fail "$args: expected one line, got: $(cat err)"
    grep -qF -- "$expect" err || fail "$args: the line does not say '$expect': $(cat err)"
    grep -q "^advection-diffusion: --" err || fail "$args: the line does not name the option: $(cat err)"
    [ "$(ls -A | grep -cv '^\(out\|err\)$')" -eq 0 ] || fail "$args: wrote $(ls -A)"
  done <<CASES
$PATH|--batch --steps 10 --animation movie.avi|--animation "movie.avi": not a known format; use a file name ending in .mp4, .webm, .gif or .mkv; see --help
$PATH|--batch --steps 10 --animation movie|--animation "movie": not a known format
$PATH|--batch --steps 10 --animation .mp4|--animation ".mp4": not a known format
$PATH|--batch --steps 10 --animation out/|--animation "out/": not a known format
$PATH|--batch --steps 10 --animation a.mp4 --animation b.mp4|--animation "b.mp4": given twice
$PATH|--batch --steps 10 --animation a.mp4 --fps 0|--fps "0": out of range; use a whole number from 1 to 120; see --help
$PATH|--batch --steps 10 --animation a.mp4 --fps 121|--fps "121": out of range; use a whole number from 1 to 120
$PATH|--batch --steps 10 --animation a.mp4 --fps 2.5|--fps "2.5": not a whole number; use a whole number from 1 to 120
$PATH|--batch --steps 10 --animation a.mp4 --scale 9|--scale "9": out of range; use a whole number from 1 to 8; see --help
$PATH|--batch --steps 10 --scale 0|--scale "0": out of range; use a whole number from 1 to 8
$PATH|--batch --steps 10 --fps 30|--fps "30": for an animation only; give --animation FILE too; see --help
$PATH|--animation a.mp4|--animation: for a batch run only; give --batch too
$PATH|--batch --steps 10000 --animation a.mp4|--animation "a.mp4": needs --every K, the steps from one frame to the next (without it the only frame is the last step's); for about 10 s at 25 frames a second take the run's steps / 250: --every 40 for these 10000 steps; see --help
$PATH|--batch --steps 100 --output o --animation a.gif --flow swirl|--animation "a.gif": needs --every K, the steps from one frame to the next (without it the only frame is the last step's); for about 10 s at 25 frames a second take the run's steps / 250: --every 1 for these 100 steps; see --help
$PATH|--scale 2|--scale: for a batch run only; give --batch too
$work/nowhere|--batch --steps 10 --every 5 --animation a.mp4|--animation needs the program ffmpeg, which is not on PATH; install the Debian package ffmpeg
$work/nowhere|--batch --steps 10 --every 5 --output o --animation a.gif --flow swirl|install the Debian package ffmpeg
CASES
  cd .. || exit 1
  # Without --animation, ffmpeg is not needed.
  env -u DISPLAY -u QT_QPA_PLATFORM PATH="$work/nowhere" "$app" --batch --steps 5 --scale 2 --output noff \
    >out 2>err || fail "a run without --animation needs ffmpeg: $(cat err)"
  echo "ok: bad values and a missing ffmpeg give one line and exit status 2, and nothing is written"
}

# --- an encoder that fails ----------------------------------------------------------------------
# Fake ffmpegs on PATH: each fails in its own way, and the run ends with exit status 1, the fake's
# last line in the message, and no animation, whole or part, under its name or beside it.
section_encoder_fails() {
  mkdir fakes
  while IFS='|' read -r name script expect; do
    mkdir "fakes/$name" "fail-$name"
    printf '#!/bin/sh\n%s\n' "$script" >"fakes/$name/ffmpeg"
    chmod +x "fakes/$name/ffmpeg"
    (cd "fail-$name" && env -u DISPLAY -u QT_QPA_PLATFORM PATH="$work/fakes/$name:$PATH" "$app" --batch \
      --steps 200 --every 10 --animation movie.mp4 --flow swirl >../out 2>../err)
    status=$?
    [ "$status" -eq 1 ] || fail "$name: exit status $status, expected 1 ($(cat err))"
    [ "$(wc -l <err)" -eq 1 ] || fail "$name: expected one line, got: $(cat err)"
    grep -qF -- "advection-diffusion: could not write \"movie.mp4\": $expect" err ||
      fail "$name: the message does not say '$expect': $(cat err)"
    [ ! -e "fail-$name/movie.mp4" ] || fail "$name: a partial animation is left"
    ls -A "fail-$name" | grep -q '\.part$' && fail "$name: a temporary file is left: $(ls -A "fail-$name")"
  done <<'CASES'
at-once|echo "fake: Unknown encoder 'libx264'" >&2; exit 1|ffmpeg exited with status 1: fake: Unknown encoder 'libx264'
at-the-end|cat >/dev/null; echo "fake: first line" >&2; echo "fake: Error writing trailer" >&2; exit 1|ffmpeg exited with status 1: fake: Error writing trailer
not-reading|exit 0|ffmpeg stopped reading the frames
killed|kill -9 $$|ffmpeg was killed by signal 9
CASES
  # A file system too full for the animation: here a file size limit, with SIGXFSZ ignored so that
  # the write fails with EFBIG, as a full disk fails it with ENOSPC; ffmpeg's own error line is
  # given.
  mkdir full && (cd full && trap '' XFSZ && ulimit -f 300 && exec env -u DISPLAY -u QT_QPA_PLATFORM \
    "$app" --batch --steps 4000 --every 10 --animation big.mkv "${scenario[@]}" >../out 2>../err)
  status=$?
  [ "$status" -eq 1 ] || fail "a full file system: exit status $status, expected 1 ($(cat err))"
  grep -q '^advection-diffusion: could not write "big.mkv": ffmpeg exited with status [0-9]*: .*File too large' err ||
    fail "a full file system: $(cat err)"
  holds_only full run.csv
  [ "$(sed -n 2p full/run.csv)" = step,time ] && ! grep -q big.mkv <(tail -n +2 full/run.csv) ||
    fail "a full file system: the record names the animation: $(head -3 full/run.csv)"
  # Another output that cannot be written fails the run, and its animation is dropped too.
  mkdir -p blocked/field-20.csv
  run --batch --steps 40 --every 10 --output blocked --force --animation blocked.mp4 >out 2>err
  status=$?
  [ "$status" -eq 1 ] && grep -q 'could not write "blocked/field-20.csv"' err ||
    fail "a field file that cannot be written: exit status $status ($(cat err))"
  [ ! -e blocked.mp4 ] && ! ls -A | grep -q '\.part$' || fail "a failed run left an animation: $(ls -A)"
  echo "ok: a failing encoder or a full file system gives exit status 1, its last line, and no animation"
}

# --- a failed animation is not in the record ------------------------------------------------------
# Whatever stops the animation, the record names no file that is not there: its header has no
# animation column, and every name in it is a file beside it. A target that is a folder is
# refused before the first step, with no record at all.
record_names_what_is_there() {
  [ -e "$1/run.csv" ] || return 0
  ! sed -n 2p "$1/run.csv" | grep -q animation || fail "$1: the record's header names an animation: $(head -3 "$1/run.csv")"
  "$python" - "$1" <<'PY' || fail "$1: $(head -4 "$1/run.csv")"
import csv, os, sys
folder = sys.argv[1]
for row in list(csv.reader(open(os.path.join(folder, "run.csv"))))[2:]:
    for name in row[2:]:
        if name and not os.path.isfile(os.path.join(folder, name)):
            sys.exit(f"the record names {name}, which is not there")
PY
}
section_failed_not_in_record() {
  mkdir lost-fakes
  while IFS='|' read -r name fake limit steps options expect; do
    dir=lost-$name
    mkdir -p "$dir" "lost-fakes/$name"
    [ "$name" = folder ] && mkdir "$dir/movie.mkv"
    [ -n "$fake" ] && printf '#!/bin/sh\n%s\n' "$fake" >"lost-fakes/$name/ffmpeg" && chmod +x "lost-fakes/$name/ffmpeg"
    # shellcheck disable=SC2086
    (cd "$dir" && trap '' XFSZ && ulimit -f "$limit" && exec env -u DISPLAY -u QT_QPA_PLATFORM \
      PATH="$work/lost-fakes/$name:$PATH" "$app" --batch --steps "$steps" --every 10 --animation movie.mkv \
      $options "${scenario[@]}" >../out 2>../err)
    status=$?
    [ "$status" -eq 1 ] || fail "$name: exit status $status, expected 1 ($(cat err))"
    grep -qF -- "advection-diffusion: $expect" err || fail "$name: expected '$expect', got: $(cat err)"
    [ ! -f "$dir/movie.mkv" ] || fail "$name: an animation is left"
    record_names_what_is_there "$dir"
    [ ! -d "$dir/o" ] || record_names_what_is_there "$dir/o"
    case $name in
      folder) holds_only "$dir" movie.mkv ;;
      *) [ -s "$dir/run.csv" ] || [ -s "$dir/o/run.csv" ] || fail "$name: no record" ;;
    esac
  done <<'CASES'
folder||unlimited|4000|--force --output o|--animation "movie.mkv": a folder; give a file name
exit7|cat >/dev/null; echo "fake: out of luck" >&2; exit 7|unlimited|400||could not write "movie.mkv": ffmpeg exited with status 7: fake: out of luck
exit7-fields|cat >/dev/null; echo "fake: out of luck" >&2; exit 7|unlimited|400|--output o|could not write "movie.mkv": ffmpeg exited with status 7: fake: out of luck
full||300|4000||could not write "movie.mkv": ffmpeg exited with status
CASES
  echo "ok: a failed animation leaves a record that names no missing file"
}

# --- two runs writing one animation -----------------------------------------------------------------
# A run holds its animation for as long as it writes: a second run writing the same file stops
# before its first step, with or without --force. Held by flock(1) on the lock file beside it,
# then by a real run; once that run is killed, its lock is gone with it.
section_held() {
  mkdir lockanim && cd lockanim || exit 1
  for force in "" --force; do
    # shellcheck disable=SC2086
    flock .same.mkv.lock env -u DISPLAY -u QT_QPA_PLATFORM "$app" --batch --steps 10 --every 5 \
      --animation same.mkv $force >../out 2>../err
    status=$?
    [ "$status" -eq 1 ] || fail "a held animation $force: exit status $status ($(cat ../err))"
    [ "$(cat ../err)" = 'advection-diffusion: --animation "same.mkv": another run is writing to it; wait until that run ends, or choose another file' ] ||
      fail "a held animation $force: $(cat ../err)"
    holds_only . .same.mkv.lock
  done
  (exec env -u DISPLAY -u QT_QPA_PLATFORM "$app" --batch --steps 100000000 --every 100 \
    --animation same.mkv --output first >../out 2>../err) &
  pid=$!
  for _ in $(seq 600); do [ -f first/run.csv ] && [ "$(wc -l <first/run.csv)" -ge 4 ] && break; sleep 0.05; done
  run --batch --steps 10 --every 5 --animation same.mkv --output second --force >../out2 2>../err2
  status=$?
  [ "$status" -eq 1 ] && grep -qF -- '--animation "same.mkv": another run is writing to it' ../err2 ||
    fail "a second run writing a running one's animation: exit status $status ($(cat ../err2))"
  [ ! -e second ] || fail "the second run made its folder: $(ls -A second)"
  kill -KILL $pid
  wait $pid 2>/dev/null
  run --batch --steps 10 --every 5 --animation same.mkv --output third >../out 2>../err ||
    fail "after the first run was killed: $(cat ../err)"
  [ "$(probe same.mkv | cut -d, -f1)" = 3 ] || fail "the run after the kill: $(probe same.mkv)"
  cd .. || exit 1
  echo "ok: a second run writing an animation another run writes stops before its first step, and a killed run's lock goes with it"
}

# --- --force and an earlier run's animation -------------------------------------------------------
# The animation an earlier record lists in the folder goes with the rest of that run; a name with
# a folder in it, or a file the record does not list, stays.
section_force_earlier() {
  mkdir forced && cd forced || exit 1
  run --batch --steps 10 --every 5 --animation old.mp4 >../out 2>../err || fail "the earlier run: $(cat ../err)"
  [ -s old.mp4 ] || fail "the earlier run wrote $(ls -A)"
  touch ../outside.mp4 keep.mp4
  echo "15,1,../outside.mp4,3" >>run.csv
  run --batch --steps 10 --every 5 --output . --force >../out 2>../err || fail "the run with --force: $(cat ../err)"
  holds_only . keep.mp4 run.csv field-00.csv field-00.png field-05.csv field-05.png field-10.csv field-10.png
  [ -e ../outside.mp4 ] || fail "--force removed a file outside the output folder"
  cd .. || exit 1
  echo "ok: --force removes the earlier run's animation listed in the folder, and nothing outside it"
}

# --- an existing animation, and --force ---------------------------------------------------------
section_existing() {
  mkdir keep && echo "an earlier animation" >keep/movie.gif
  (cd keep && run --batch --steps 5 --every 5 --animation movie.gif >../out 2>../err)
  status=$?
  [ "$status" -eq 1 ] && grep -qF '"movie.gif" exists and would be replaced; give --force' err ||
    fail "an existing animation without --force: exit status $status ($(cat err))"
  holds_only keep movie.gif
  [ "$(cat keep/movie.gif)" = "an earlier animation" ] || fail "the earlier animation was replaced"
  (cd keep && run --batch --steps 5 --every 5 --animation movie.gif --force >../out 2>../err) ||
    fail "--force: exit status $? ($(cat err))"
  [ "$(probe keep/movie.gif | cut -d, -f1-3)" = "2,604,604" ] ||
    fail "--force did not replace the animation: $(probe keep/movie.gif)"
  echo "ok: an existing animation is replaced only with --force"
}

# --- an overflow ----------------------------------------------------------------------------------
# A field of waves whose step overflows under Lax-Wendroff after a few good steps: the animation
# holds every frame up to the last good step, the last one its picture.
section_overflow() {
  awk 'BEGIN { split("0 0.7 1 0.7 0 -0.7 -1 -0.7", p, " "); for (r = 0; r < 151; ++r) { line = "";
    for (c = 0; c < 151; ++c) line = line (c ? "," : "") sprintf("%.17g", 5e303 * p[c % 8 + 1] * p[r % 8 + 1]);
    print line } }' >waves.csv
  run --batch --steps 50 --every 1 --field waves.csv --flow diag-down --scheme lax-wendroff --diffusion 0 \
    --output over --animation over.mkv --scale 1 >out 2>err
  status=$?
  [ "$status" -eq 3 ] || fail "overflow: exit status $status, expected 3 ($(cat err))"
  last=$(outputs over/run.csv | tail -n 1 | cut -d, -f1)
  [ "$last" -ge 2 ] 2>/dev/null || fail "the overflow came before two good steps: $(cat over/run.csv)"
  [ "$(probe over.mkv)" = "$((last + 1)),151,151,25/1" ] || fail "overflow after step $last: $(probe over.mkv)"
  raw_frames over.mkv frames.raw && raw_pngs pictures.raw over/field-*.png || fail "decoding the overflow"
  frames_are_pictures frames.raw pictures.raw 151 151 1 || fail "the overflow's frames are not its pictures"
  echo "ok: an overflow leaves an animation of every good step, exit status 3"
}

# --- signals ---------------------------------------------------------------------------------------
# SIGINT, SIGTERM and SIGHUP end the run after the step in progress: the animation is a whole file
# that decodes without an error, with a frame for every output the record lists. The signal goes
# to the run's whole process group, as a Ctrl-C on a terminal or a closed terminal sends it; the
# encoder, in a group of its own, goes on until its input ends.
# The run into folder sig$1, its animation $2, started in a session and so a process group of
# its own; under way once its record lists 6 outputs.
animation_run() {
  local dir=sig$1 name=$2
  mkdir "$dir"
  (cd "$dir" && exec setsid env -u DISPLAY -u QT_QPA_PLATFORM "$app" --batch --steps 100000000 \
    --every 100 --animation "$name" "${scenario[@]}" >../out 2>../err) &
  pid=$!
  for _ in $(seq 600); do
    [ -f "$dir/run.csv" ] && [ "$(wc -l <"$dir/run.csv")" -ge 8 ] && break
    sleep 0.05
  done
}
animation_whole() {
  local signal=$1 name=$2 dir=sig$1 frames
  frames=$(outputs "$dir/run.csv" | wc -l)
  [ "$frames" -ge 6 ] || fail "SIG$signal: too few outputs to tell: $(cat "$dir/run.csv")"
  [ "$(outputs "$dir/run.csv" | tail -n 1 | cut -d, -f4)" -eq $((frames - 1)) ] ||
    fail "SIG$signal: the record's frames: $(tail -n 2 "$dir/run.csv")"
  [ "$(probe "$dir/$name")" = "$frames,604,604,25/1" ] ||
    fail "SIG$signal: $(probe "$dir/$name") for $frames outputs"
  ffmpeg -nostdin -v error -i "$dir/$name" -f null - 2>decode.err && [ ! -s decode.err ] ||
    fail "SIG$signal: $name does not decode whole: $(cat decode.err)"
  holds_only "$dir" "$name" run.csv
}
section_signals() {
  stop_by_signals animation_run animation_whole 10 group <<'CASES'
INT stopped.mp4
TERM stopped.webm
HUP stopped.gif
CASES
  echo "ok: SIGINT, SIGTERM and SIGHUP leave a whole animation of the frames so far"
}

run_sections "animations" "$@"
