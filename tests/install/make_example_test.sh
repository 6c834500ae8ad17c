#!/usr/bin/env bash
# Runs the README's make and CMake examples on a sample picture and compiles
# what they produce, then checks that saving the picture again unchanged
# rebuilds nothing downstream.
# usage: make_example_test.sh PIXPACK_CONVERT SOURCE_DIR
set -u
convert=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export PATH="$(dirname "$convert"):$PATH"

failed=0
bad() { echo "FAIL: $*"; failed=1; }

# block LANG: the first fenced block of LANG in the README's "Building with
# make" section, or in the whole README for c.
block() {
  awk -v lang="$1" '
    /^## / { in_section = ($0 == "## Building with make") }
    /^```/ && on { exit }
    on { print }
    $0 == "```" lang && (in_section || lang == "c") { on = 1 }
  ' "$source_dir/README.md"
}

mkdir make cmake
block make >make/Makefile
block c >make/main.c
block cmake >cmake/fragment.cmake
for f in make/Makefile make/main.c cmake/fragment.cmake; do [ -s "$f" ] || bad "no example in the README for $f"; done
[ "$failed" = 0 ] || exit 1

# A PNG of the sample picture, as the GBA shows it.
"$convert" --preview make/title.png -o sample.c "$source_dir/samples/sample.bmp" || bad "making title.png"
cp make/title.png make/main.c cmake/

# --- make, with the host compiler and the plain C decoder
host=(CC=gcc "CFLAGS=-O2 -Wall -Werror -I$source_dir/tests/cli -DPIXPACK_NO_ASM" DECODER=pixpack_unpack.o
      "PIXPACK_GBA=$source_dir/gba")
make -C make "${host[@]}" >make.log 2>&1 || { cat make.log; bad "make"; }
[ -f make/game.elf ] && [ -f make/title.c ] && [ -f make/title.h ] || bad "make: no game.elf, title.c or title.h"
grep -c 'pixpack-convert -H title.png' make.log | grep -q -x 1 || bad "make: not one run for both files: $(cat make.log)"
# Saved again with the same pixels: the converter runs, nothing after it does.
touch make/title.png
make -C make "${host[@]}" >again.log 2>&1 || bad "make again"
grep -q 'pixpack-convert -H title.png' again.log && ! grep -q 'gcc' again.log ||
  bad "make: an unchanged picture rebuilt: $(cat again.log)"
if command -v arm-none-eabi-gcc >/dev/null; then
  rm -f make/*.o
  make -C make CC=arm-none-eabi-gcc "CFLAGS=-mthumb -O2 -Wall -Werror -I$source_dir/tests/cli" \
    "PIXPACK_GBA=$source_dir/gba" main.o title.o >arm.log 2>&1 || { cat arm.log; bad "make with arm-none-eabi-gcc"; }
fi

# --- CMake with Ninja
cat >cmake/CMakeLists.txt <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(game C)
add_executable(game main.c $source_dir/gba/pixpack_unpack.c)
target_compile_definitions(game PRIVATE PIXPACK_NO_ASM)
target_include_directories(game PRIVATE $source_dir/tests/cli $source_dir/gba)
include(fragment.cmake)
CMAKE
cmake -S cmake -B cmake/build -G Ninja -DPIXPACK_CONVERT="$convert" >cmake.log 2>&1 &&
  cmake --build cmake/build >>cmake.log 2>&1 || { cat cmake.log; bad "cmake"; }
[ -x cmake/build/game ] && [ -f cmake/build/title.h ] || bad "cmake: no game or title.h"
touch cmake/title.png
cmake --build cmake/build -- -d explain >ninja.log 2>&1 || bad "cmake again"
grep -q 'Generating title.c, title.h' ninja.log && ! grep -q -E 'Building C|Linking C' ninja.log ||
  bad "cmake: an unchanged picture rebuilt: $(cat ninja.log)"

[ "$failed" = 0 ] && echo "make and CMake examples: passed"
exit "$failed"
