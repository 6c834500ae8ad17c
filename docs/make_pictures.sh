#!/usr/bin/env bash
# Makes the README's pictures from the photographs of samples/:
#   window.png  the window on Xvfb part-way through converting coffee.png, the top rows black
#   mgba.png    the screen mGBA shows once the test ROM's decoder has unpacked it
#   viewer.png  the ROM pixpack-convert --rom makes of coffee.png and chelsea.png, in
#               mGBA, after Right and Select: the second with its line of figures
# and checks that mgba.png holds the very colour words of the photograph.
# usage: docs/make_pictures.sh [BUILD_DIR [OUT_DIR]]
# BUILD_DIR (default build) is a build with tests, as ./run test makes; OUT_DIR
# defaults to docs/. Needs xvfb-run, arm-none-eabi-gcc and libmgba (./run test
# installs them); exits 77 when one is missing.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-build}")
mkdir -p "${2:-$src/docs}"
out=$(realpath "${2:-$src/docs}")
photo=$src/samples/coffee.png

convert=$build/cli/pixpack-convert
shooter=$build/tests/window/window_screenshot
gba_run=$build/tests/gba/gba_run
viewer_shot=$build/tests/rom/viewer_shot
for f in "$convert" "$shooter"; do [ -x "$f" ] || { echo "build with tests first: no $f" >&2; exit 1; }; done
for tool in xvfb-run arm-none-eabi-gcc arm-none-eabi-objcopy; do
  command -v $tool >/dev/null || { echo "no $tool: the pictures need it" >&2; exit 77; }
done
for f in "$gba_run" "$viewer_shot"; do
  [ -x "$f" ] || { echo "no $f: the build found no libmgba" >&2; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The window: typed in, loaded, and caught while "Put" converts.
"$src/tests/window/xvfb.sh" "$shooter" "$src" "$out/window.png" >"$work/shot.log" 2>&1 ||
  { cat "$work/shot.log" >&2; exit 1; }

# The same picture through pixpack-convert into the test ROM, as the ROM tests build it.
"$convert" -o "$work/picture.c" -n picture "$photo"
arm=(-mcpu=arm7tdmi -mthumb -mthumb-interwork -O2 -std=c99 -ffreestanding -nostdlib
  -fno-tree-loop-distribute-patterns -Wall -Wextra -Werror)
arm-none-eabi-gcc -mcpu=arm7tdmi -c "$src/gba/rom/crt0.s" -o "$work/crt0.o"
arm-none-eabi-gcc -mcpu=arm7tdmi -c "$src/gba/pixpack_unpack_arm.s" -o "$work/unpack_arm.o"
arm-none-eabi-gcc "${arm[@]}" -I"$work" -I"$src/tests/gba" -I"$src/gba" -T "$src/gba/rom/gba.ld" \
  "$work/crt0.o" "$src/tests/gba/main.c" "$src/gba/pixpack_unpack.c" "$work/unpack_arm.o" \
  -lgcc -o "$work/coffee.elf"
arm-none-eabi-objcopy -O binary "$work/coffee.elf" "$work/coffee.gba"

# mGBA runs it; gba_run holds the screen against the photograph and saves it.
QT_QPA_PLATFORM=offscreen "$gba_run" "$work/coffee.gba" --picture "$photo" --save-frame "$out/mgba.png"

# The saved screen, converted in turn, gives the photograph's words again.
"$convert" -o "$work/frame.c" -n picture "$out/mgba.png"
cmp "$work/picture.c" "$work/frame.c"

# The viewer ROM of both photographs, as a user makes it.
"$convert" --rom "$work/photos.gba" "$photo" "$src/samples/chelsea.png"
QT_QPA_PLATFORM=offscreen "$viewer_shot" "$work/photos.gba" "$out/viewer.png" right select
echo "wrote $out/window.png, $out/mgba.png and $out/viewer.png"
