#!/usr/bin/env bash
# Makes docs/schemes.png from batch output: a slice along the middle row of a warm square carried
# by the left-to-right flow, after the same number of steps under each scheme, against the
# square itself carried exactly as far. Upwind smears the square's edges; Lax-Wendroff keeps them
# steeper but overshoots beside them. Run it from the source tree after ./run.sh has built the
# program:
#   scripts/schemes-figure.sh [OUTPUT.png]
# It needs gnuplot (scripts/setup.sh installs gnuplot-nox). The batch runs need no display.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/schemes.png}
app=build/release/app/advection-diffusion
[ -x "$app" ] || { echo "no $app: build the program with ./run.sh first" >&2; exit 1; }
command -v gnuplot >/dev/null || { echo "gnuplot is not installed (scripts/setup.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
steps=150
for scheme in upwind lax-wendroff; do
  # A large blob at column 30 covers columns 10 to 49 of rows 55 to 94.
  "$app" --batch --steps "$steps" --output "$work/$scheme" --quiet --flow left-to-right \
    --blob-size large --deposit 30,75 --slice 0,75,150,75 --scheme "$scheme"
done

# The flow runs at speed 1 across the unit square of 150 cells: the square moves 150 cells per
# unit of simulated time, which the run record gives.
time=$(awk -F, '$1 == '"$steps"' { print $2 }' "$work/upwind/run.csv")
shift=$(awk -v t="$time" 'BEGIN { printf "%.3f", 150 * t }')
slice=slice-0-$steps.csv

gnuplot <<GNUPLOT
set terminal pngcairo size 720,400 font "DejaVu Sans,10"
set output "$out"
set datafile separator ","
set key top left
set xlabel "column"
set ylabel "temperature"
set xrange [0:150]
set yrange [-0.3:1.4]
set grid
set title sprintf("A warm square carried left to right: row 75 after $steps steps (time %.3f)", $time)
exact(x) = (x >= 10 + $shift && x < 50 + $shift) ? 1 : 0
set samples 1000
plot exact(x) with lines dashtype 2 linecolor rgb "gray40" title "the square carried exactly", \
     "$work/upwind/$slice" using 2:4 every ::1 with linespoints pointtype 7 pointsize 0.4 \
       linecolor rgb "#1f77b4" title "Simple Upwind", \
     "$work/lax-wendroff/$slice" using 2:4 every ::1 with linespoints pointtype 7 pointsize 0.4 \
       linecolor rgb "#d62728" title "Lax-Wendroff"
GNUPLOT
echo "wrote $out"
