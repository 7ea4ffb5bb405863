#!/usr/bin/env bash
# Runs one fuzz target for a bounded time from its seed corpus, with a fresh corpus of its own
# for what it finds, and the pieces of SEEDS.dict to insert when there is one. On a failure
# libFuzzer prints the fault and keeps the input in WORK/.
# Usage: run_fuzz.sh TARGET SEEDS WORK SECONDS MAX_LEN
set -euo pipefail
target=$1 seeds=$2 work=$3 seconds=$4 max_len=$5
rm -rf "$work"
mkdir -p "$work/corpus" "$work/tmp"
# A target's scratch files go under WORK too: one that crashes leaves none in the system's folder.
export TMPDIR=$work/tmp
dict=()
[ -f "$seeds.dict" ] && dict=(-dict="$seeds.dict")
exec "$target" "${dict[@]}" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds"
