#!/usr/bin/env bash
# Decode cycles at WAITCNT 0x4317 (the usual setting of GBA programs) of every
# 240 x 160 test ROM in mGBA, for each tier of the decoder (arm, the default;
# fast; plain, the C alone as Thumb code in ROM), as cycles and frames, with
# the IWRAM each tier takes. Goals of the default: one colour at most 0.2
# frames, noise 0.6, photographs 1.4 (photo, coffee, chelsea).
#
#   bench/gba_cycles.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
source bench/gba_common.sh
cmake --build "$build" --target gba_roms gba_run >/dev/null
tier_header picture
for name in "${pictures[@]}"; do
  printf '%-18s' "$name"
  for tier in "${tiers[@]}"; do
    read -r cycles _ < <("$gba/gba_run" "$gba/$name/${name}_$tier.gba" --cycles)
    printf ' %10d %5s' "$cycles" "$(frames "$cycles")"
  done
  echo
done
iwram_line
