#!/usr/bin/env bash
# Decode cycles at WAITCNT 0x4317 of 240 x 160 pictures of any kind that
# tests/gba/test_pictures.h makes, by default runs whose lengths are picked at
# random from a list (pick:L) and photograph-like pictures (photo:A): a search
# for the decoder's slowest input beyond the fixed cases of gba_cycles.sh.
# Each picture is also checked pixel for pixel. The last columns are the same
# decoder built as plain C (PIXPACK_NO_ASM, ARM code in IWRAM) on the same
# picture, and how many times faster the ARM bulk is. Prints the slowest last.
#
#   bench/gba_mixes.sh [BUILD_DIR] [KIND...]   (default: build, a table of kinds)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
mixes=("$@")
if [ ${#mixes[@]} -eq 0 ]; then
  mixes=(pick:1,2 pick:1,3 pick:2,3 pick:1,2,3 pick:1,4 pick:2,4 pick:3,4 pick:1,2,4 pick:1,3,4 pick:1,2,3,4 pick:1,5 pick:2,5 pick:3,5 pick:1,2,5 pick:1,6 pick:2,6 pick:1,2,3,4,5 pick:2,3,4,5 pick:1,2,3,4,5,6,7,8 pick:3,4,5,6 pick:4,5,6,7,8 pick:1,1,2 pick:1,1,3 pick:1,2,2,3 pick:1,3,3
         pick:1,2,2,2,3 pick:2,2,3 pick:1,1,1,1,13 pick:1,1,1,1,1,1,1,9
         pick:1,2,2,2,2,3 pick:2,2,2,3 pick:2,2,2,4
         photo:0 photo:2 photo:3 photo:4 photo:5 photo:8 photo:16 photo:32)
fi
cmake --build "$build" --target gba_run make_test_picture pixpack-convert gba_roms >/dev/null
gba=$build/tests/gba
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frame=280896
flags=(-mcpu=arm7tdmi -mthumb -mthumb-interwork -O2 -std=c99 -ffreestanding -nostdlib)
arm-none-eabi-gcc "${flags[@]}" -DPIXPACK_NO_ASM -c gba/pixpack_unpack.c -o "$work/plain.o"
rom() {  # rom NAME OBJECTS...: the test ROM for $work/picture.c
  local name=$1
  shift
  arm-none-eabi-gcc "${flags[@]}" -I"$work" -Itests/gba -Igba -T tests/gba/gba.ld "$gba/crt0.o" \
    tests/gba/main.c "$@" -lgcc -o "$work/$name.elf"
  arm-none-eabi-objcopy -O binary "$work/$name.elf" "$work/$name.gba"
}
printf '%-18s %10s %6s %10s %7s\n' kind cycles frame "plain C" faster
for mix in "${mixes[@]}"; do
  "$gba/make_test_picture" "$mix" 240 160 "$work/picture.bmp"
  "$build/cli/pixpack-convert" -o "$work/picture.c" -n picture "$work/picture.bmp"
  rom mix "$gba/arm/pixpack_unpack.o" "$gba/arm/pixpack_unpack_arm.o"
  rom plain "$work/plain.o"
  "$gba/gba_run" "$work/mix.gba" --picture "$work/picture.bmp" >/dev/null
  "$gba/gba_run" "$work/plain.gba" --picture "$work/picture.bmp" >/dev/null
  read -r fast _ < <("$gba/gba_run" "$work/mix.gba" --cycles)
  read -r plain _ < <("$gba/gba_run" "$work/plain.gba" --cycles)
  printf '%-18s %10d %5d%% %10d %6d.%dx\n' "$mix" "$fast" $((fast * 100 / frame)) "$plain" \
    $((plain / fast)) $((plain * 10 / fast % 10))
done | sort -k2 -n
