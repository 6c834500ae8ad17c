#!/usr/bin/env bash
# The README's CMakeLists.txt, toolchain file and main.c, taken from README.md
# itself, against the installed package: find_package(pixpack) from a cross
# build whose toolchain file searches packages in its root only, each tier's
# imported target, pixpack_add_pictures; each ROM shows the picture in mGBA,
# and Ninja rebuilds nothing after a picture saved again unchanged.
# usage: cmake_package_test.sh PREFIX SOURCE_DIR GBA_RUN
. "$(dirname "$0")/project_common.sh" "$@"

section="Building with CMake"
readme_block "$section" cmake 1 >CMakeLists.txt
readme_block "$section" cmake 2 >gba.cmake
readme_block "" c >main.c
for f in CMakeLists.txt gba.cmake main.c; do [ -s "$f" ] || bad "no $f in the README"; done
grep -q 'pixpack::default)' CMakeLists.txt || bad "the README's CMakeLists.txt links no pixpack::default"
[ "$failed" = 0 ] || exit 1

for tier in default fast plain; do
  mkdir -p "$tier/include"
  sed "s/pixpack::default)/pixpack::$tier)/" CMakeLists.txt >"$tier/CMakeLists.txt"
  cp main.c "$tier/"
  printf 'typedef unsigned short u16;\n' >"$tier/include/gba.h"
  cp "$picture" "$tier/title.png"
  cmake -S "$tier" -B "$tier/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/gba.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" >"$tier.log" 2>&1 &&
    cmake --build "$tier/build" >>"$tier.log" 2>&1 || { cat "$tier.log"; bad "$tier: cmake"; continue; }
  [ -f "$tier/build/game_pictures/title.h" ] || bad "$tier: no game_pictures/title.h"
  shows "$tier/build/game.gba"
done

# Without ASM the cores' .s would be left out without a word: refused instead.
mkdir -p no_asm && sed 's/^project(game C ASM)$/project(game C)/' default/CMakeLists.txt >no_asm/CMakeLists.txt &&
  cp main.c no_asm/
! cmake -S no_asm -B no_asm/build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/gba.cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  >no_asm.log 2>&1 && grep -q 'enable both before' no_asm.log || bad "a project without ASM: $(cat no_asm.log)"

touch default/title.png
cmake --build default/build -- -d explain >ninja.log 2>&1 || bad "cmake --build again"
grep -q 'pixpack-convert' ninja.log && ! grep -q -E 'Building C|Building ASM|Linking C' ninja.log ||
  bad "cmake: an unchanged picture rebuilt: $(cat ninja.log)"

[ "$failed" = 0 ] && echo "the README's CMake project: passed"
exit "$failed"
