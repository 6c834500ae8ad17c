#!/usr/bin/env bash
# Decode cycles at WAITCNT 0x4317 of 240 x 160 pictures of any kind that
# tests/gba/test_pictures.h makes, by default runs whose lengths are picked at
# random from a list (pick:L) and photograph-like pictures (photo:A): a search
# for the decoder's slowest input beyond the fixed cases of gba_cycles.sh.
# Each picture is also checked pixel for pixel. Prints the slowest last.
#
#   bench/gba_mixes.sh [BUILD_DIR] [KIND...]   (default: build, a table of kinds)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
mixes=("$@")
if [ ${#mixes[@]} -eq 0 ]; then
  mixes=(pick:1,2 pick:1,3 pick:2,3 pick:1,2,3 pick:1,4 pick:2,4 pick:3,4 pick:1,2,4 pick:1,3,4 pick:1,2,3,4 pick:1,5 pick:2,5 pick:3,5 pick:1,2,5 pick:1,6 pick:2,6 pick:1,2,3,4,5 pick:2,3,4,5 pick:1,2,3,4,5,6,7,8 pick:3,4,5,6 pick:4,5,6,7,8 pick:1,1,2 pick:1,1,3 pick:1,2,2,3 pick:1,3,3
         photo:0 photo:2 photo:4 photo:8 photo:16 photo:32)
fi
cmake --build "$build" --target gba_run make_test_picture pixpack-convert gba_roms >/dev/null
gba=$build/tests/gba
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frame=280896
for mix in "${mixes[@]}"; do
  "$gba/make_test_picture" "$mix" 240 160 "$work/picture.bmp"
  "$build/cli/pixpack-convert" -o "$work/picture.c" -n picture "$work/picture.bmp"
  arm-none-eabi-gcc -mcpu=arm7tdmi -mthumb -mthumb-interwork -O2 -std=c99 -ffreestanding \
    -nostdlib -I"$work" -Itests/gba -Igba -T tests/gba/gba.ld "$gba/crt0.o" tests/gba/main.c \
    "$gba/pixpack_unpack.o" "$gba/pixpack_unpack_arm.o" -lgcc -o "$work/mix.elf"
  arm-none-eabi-objcopy -O binary "$work/mix.elf" "$work/mix.gba"
  "$gba/gba_run" "$work/mix.gba" --picture "$work/picture.bmp" >/dev/null
  read -r fast _ < <("$gba/gba_run" "$work/mix.gba" --cycles)
  printf '%-18s %10d %5d%%\n' "$mix" "$fast" $((fast * 100 / frame))
done | sort -k2 -n
