#!/usr/bin/env bash
# A picture unpacked as a stream, 2,400 pixels a step (a 240 x 160 screen in
# 16 steps, one a frame), against the one-shot decode, in mGBA cycles at
# WAITCNT 0x4317 for each tier: the pictures of gba_cycles.sh and, built here,
# the slowest mixes of gba_mixes.sh (or the kinds given). Goals, marked by
# "over" where missed: the sum of the steps at most the one-shot x 1.02 + 300
# a step, and the largest step at most 1.1 x the tier's slowest one-shot
# picture / 16 + 300.
#
#   bench/gba_stream.sh [BUILD_DIR] [KIND...]   (default: build, the slowest mixes)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
source bench/gba_common.sh
mixes=("$@")
[ ${#mixes[@]} -gt 0 ] || mixes=(pick:1,2,2,2,2,3 pick:1,2,2,2,3)
cmake --build "$build" --target gba_run make_test_picture pixpack-convert gba_roms >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=$work/rows
measure() {  # measure TIER PICTURE ONE_SHOT_ROM STREAM_ROM
  local once sum largest steps
  read -r once _ < <("$gba/gba_run" "$3" --cycles)
  read -r sum largest steps < <("$gba/gba_run" "$4" --step-cycles)
  echo "$1 $2 $once $sum $largest $steps" >>"$rows"
}
for name in "${pictures[@]}"; do
  for tier in "${tiers[@]}"; do
    measure "$tier" "$name" "$gba/$name/${name}_$tier.gba" "$gba/$name/${name}_${tier}_stream.gba"
  done
done
for mix in "${mixes[@]}"; do
  mkdir -p "$work/mix"
  mix_roms "$mix" "$work/mix"
  for tier in "${tiers[@]}"; do
    measure "$tier" "$mix" "$work/mix/$tier.gba" "$work/mix/${tier}_stream.gba"
  done
done
awk '
  { tier[NR] = $1; name[NR] = $2; once[NR] = $3; sum[NR] = $4; big[NR] = $5; steps[NR] = $6
    if (!($1 in slowest)) order[++tiers] = $1
    if ($3 > slowest[$1]) slowest[$1] = $3 }
  END {
    printf "%-6s %-16s %10s %10s %7s %4s %8s %4s %5s\n", "tier", "picture", "one-shot", "stepped", \
      "more", "", "largest", "", "steps"
    for (k = 1; k <= tiers; ++k) {
      t = order[k]
      for (i = 1; i <= NR; ++i) {
        if (tier[i] != t) continue
        sum_ok = sum[i] <= once[i] * 1.02 + 300 * steps[i] ? "" : "over"
        big_ok = big[i] <= 1.1 * slowest[t] / 16 + 300 ? "" : "over"
        printf "%-6s %-16s %10d %10d %6.1f%% %4s %8d %4s %5d\n", t, name[i], once[i], sum[i], \
          100 * (sum[i] - once[i]) / once[i], sum_ok, big[i], big_ok, steps[i]
      }
    }
    for (k = 1; k <= tiers; ++k)
      printf "%s: slowest one-shot %d cycles, so a step may take %d\n", order[k], slowest[order[k]], \
        1.1 * slowest[order[k]] / 16 + 300
  }' "$rows"
