#!/usr/bin/env bash
# Decode cycles of every 240 x 160 test ROM in mGBA, at the wait states after
# reset and at WAITCNT 0x4317 (the usual setting of GBA programs). The emulated
# cycle counts are exact and repeatable. Goal: each below one frame, 280,896
# cycles, at 0x4317.
#
#   bench/gba_cycles.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target gba_roms gba_run >/dev/null
dir=$build/tests/gba
frame=280896
printf '%-12s %14s %14s %11s\n' picture "WAITCNT 0" "WAITCNT 0x4317" "of a frame"
for name in one_colour gradient runs noise mixed runs2 runs3 runs21 runs2to8 runs2odd runs12 runs123 runs312 picked photo; do
  read -r fast slow < <("$dir/gba_run" "$dir/$name/${name}_arm.gba" --cycles)
  printf '%-12s %14d %14d %10d%%\n' "$name" "$slow" "$fast" $((fast * 100 / frame))
done
