#!/usr/bin/env bash
# Makes docs/animation.gif from batch runs: the same warm blob carried round by the Swirl flow,
# by Simple Upwind on the left and by Lax-Wendroff on the right, a frame every 20 steps. Each run
# writes a lossless .mkv with --animation; ffmpeg sets the two side by side, with a grey bar
# between them, into one GIF with a palette made for it. Run it from the source tree after
# ./run.sh has built the program:
#   scripts/animation-figure.sh [OUTPUT.gif]
# It needs ffmpeg (scripts/setup.sh installs it). The batch runs need no display.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/animation.gif}
app=$PWD/build/release/app/advection-diffusion
[ -x "$app" ] || { echo "no $app: build the program with ./run.sh first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed (scripts/setup.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Without diffusion each scheme shows its own error: upwind smears the blob, Lax-Wendroff keeps
# its shape but rings, its undershoots drawn black and its overshoots full red. In 1,500 steps
# Lax-Wendroff's growth under a flow along both axes stays far from an overflow.
# Each run in a folder of its own, which gets the animation and its run.csv.
for scheme in upwind lax-wendroff; do
  mkdir "$work/$scheme"
  (cd "$work/$scheme" && env -u DISPLAY -u QT_QPA_PLATFORM "$app" --batch \
    --steps 1500 --every 20 --animation "$scheme.mkv" --scale 2 --fps 15 --quiet \
    --flow swirl --diffusion 0 --blob-size large --deposit 40,75 --slice 0,75,150,75 \
    --scheme "$scheme")
done

# Side by side, then one palette for the whole animation (the frames' colours change little) and
# no dithering, so the pictures' colours stay as they are.
ffmpeg -nostdin -v error -y -i "$work/upwind/upwind.mkv" -i "$work/lax-wendroff/lax-wendroff.mkv" \
  -filter_complex \
  "[0:v]pad=iw+6:ih:0:0:color=gray[left];[left][1:v]hstack=inputs=2,split[a][b];\
[a]palettegen=stats_mode=full:reserve_transparent=0[p];[b][p]paletteuse=dither=none" \
  -f gif "file:$(realpath -m "$out")"
echo "wrote $out ($(stat -c %s "$out") bytes)"
