#!/usr/bin/env bash
# Where the default tier's core spends a decode at WAITCNT 0x4317: the cycles
# under each label of gba/pixpack_unpack_arm.s (the path that follows it, to
# the next label) and how often its instructions ran, the most cycles first,
# with their share, for one 240 x 160 picture (a file or a kind of
# tests/gba/test_pictures.h) converted with --min-run N (default 2) and checked
# pixel for pixel. Shows which path a change to the core should make cheaper:
# at --min-run 4 on samples/coffee.png, a third of the time goes to
# .Loff_block, the literals two bytes off the pixels after a run of odd length.
#
#   bench/gba_profile.sh [BUILD_DIR] PICTURE [N]     (BUILD_DIR default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ $# -ge 2 ] && [ -d "$1" ]; then
  build=$1
  shift
fi
picture=$1 min_run=${2:-2}
source bench/gba_common.sh
cmake --build "$build" --target gba_run gba_profile make_test_picture pixpack-convert gba_roms >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ ! -f "$picture" ]; then
  "$gba/make_test_picture" "$picture" 240 160 "$work/picture.bmp"
  picture=$work/picture.bmp
fi
"$build/cli/pixpack-convert" --min-run "$min_run" -o "$work/picture.c" -n picture "$picture"
picture_rom "$work" arm "$work/rom.gba"
"$gba/gba_run" "$work/rom.gba" --picture "$picture" >/dev/null
# The ROM's functions, and the core's local labels where the ROM put it.
arm-none-eabi-as -mcpu=arm7tdmi -L -o "$work/labels.o" gba/pixpack_unpack_arm.s
core=$(arm-none-eabi-nm "$work/rom.gba.elf" | awk '$3 == "pixpack_bulk" {print $1}')
{
  arm-none-eabi-nm "$work/rom.gba.elf" | awk '$2 ~ /^[Tt]$/ && $3 != "pixpack_bulk" {print $1, $3}'
  arm-none-eabi-nm "$work/labels.o" | while read -r offset kind label; do
    [[ $kind == [Tt] ]] && printf '%x %s\n' $((0x$core + 0x$offset)) "$label"
  done
} >"$work/labels"
"$gba/gba_profile" "$work/rom.gba" "$work/labels" |
  awk '$1 == "total" {total = $2; next} {row[++n] = $0; cycles[n] = $2}
       END {
         printf "%-22s %9s %6s %9s\n", "label", "cycles", "share", "executed"
         for (i = 1; i <= n; ++i) { split(row[i], f, " "); printf "%-22s %9d %5.1f%% %9d\n", f[1], f[2], 100 * f[2] / total, f[3] }
         printf "%-22s %9d\n", "total", total
       }'
