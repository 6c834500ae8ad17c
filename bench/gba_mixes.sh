#!/usr/bin/env bash
# Decode cycles at WAITCNT 0x4317 of 240 x 160 pictures of any kind that
# tests/gba/test_pictures.h makes, by default runs whose lengths are picked at
# random from a list (pick:L) and photograph-like pictures (photo:A): a search
# for the decoder's slowest input beyond the fixed cases of gba_cycles.sh.
# One column of cycles and frames per tier, each picture also checked pixel
# for pixel on each, at once and as a stream; sorted by the default tier
# (arm), the slowest last. Goal of the default: at most 1.8 frames. With
# MIN_RUN=N in the environment the pictures are converted with --min-run N.
#
#   [MIN_RUN=N] bench/gba_mixes.sh [BUILD_DIR] [KIND...]   (default: build, a table of kinds)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
source bench/gba_common.sh
mixes=("$@")
if [ ${#mixes[@]} -eq 0 ]; then
  # shellcheck disable=SC2054  # the commas are part of each kind
  mixes=(pick:1,2 pick:1,3 pick:2,3 pick:1,2,3 pick:1,4 pick:2,4 pick:3,4 pick:1,2,4 pick:1,3,4 pick:1,2,3,4 pick:1,5 pick:2,5 pick:3,5 pick:1,2,5 pick:1,6 pick:2,6 pick:1,2,3,4,5 pick:2,3,4,5 pick:1,2,3,4,5,6,7,8 pick:3,4,5,6 pick:4,5,6,7,8 pick:1,1,2 pick:1,1,3 pick:1,2,2,3 pick:1,3,3
         pick:1,2,2,2,3 pick:2,2,3 pick:1,1,1,1,13 pick:1,1,1,1,1,1,1,9
         pick:1,2,2,2,2,3 pick:2,2,2,3 pick:2,2,2,4
         photo:0 photo:2 photo:3 photo:4 photo:5 photo:8 photo:16 photo:32)
fi
cmake --build "$build" --target gba_run make_test_picture pixpack-convert gba_roms >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tier_header kind
for mix in "${mixes[@]}"; do
  mix_roms "$mix" "$work"
  printf '%-18s' "$mix"
  for tier in "${tiers[@]}"; do
    read -r cycles _ < <("$gba/gba_run" "$work/$tier.gba" --cycles)
    printf ' %10d %5s' "$cycles" "$(frames "$cycles")"
  done
  echo
done | sort -k2 -n
iwram_line
