#!/usr/bin/env bash
# The README's makefile and main.c, taken from README.md itself, against the
# installed package: with Debian's toolchain and pixpack's start-up code
# (TOOLS=arm-none-eabi- START=pixpack), each tier builds game.gba, which shows
# the picture in mGBA; a picture saved again unchanged runs the converter and
# nothing after it; the makefile as devkitARM spells it (DEVKITARM,
# -specs=gba.specs, gbafix) runs with stand-ins for devkitARM's tools; and,
# built by the same makefile, the test ROM prints each tier's cycles.
# usage: make_example_test.sh PREFIX SOURCE_DIR GBA_RUN
. "$(dirname "$0")/project_common.sh" "$@"

readme_block "Building with make" make >Makefile
readme_block "" c >main.c
[ -s Makefile ] && [ -s main.c ] || { echo "FAIL: no makefile or main.c in the README"; exit 1; }
# The README's C defines no macro that a GBA library defines too.
macros=$(awk '/^```c$/ { on = 1; next } /^```/ { on = 0 } on' "$readme" |
  sed -n 's/^[[:space:]]*#[[:space:]]*define[[:space:]]\{1,\}\([A-Za-z_][A-Za-z0-9_]*\).*/\1/p')
for m in $macros; do
  pixpack-convert -n "$m" -o /dev/null "$picture" 2>/dev/null || bad "the README's C defines $m, a GBA library's name"
done

debian=(TOOLS=arm-none-eabi- START=pixpack)
# game TIER [MAKE_ARGS...]: the README's project, a gba.h of one line, built in TIER/.
game() {
  local dir=$1
  shift
  mkdir -p "$dir"
  cp Makefile main.c "$dir/"
  printf 'typedef unsigned short u16;\n' >"$dir/gba.h"
  cp "$picture" "$dir/title.png"
  make -C "$dir" "$@" >"$dir.log" 2>&1 || { cat "$dir.log"; bad "$dir: make $*"; return 1; }
}
for tier in default fast plain; do
  game "$tier" "${debian[@]}" TIER="$tier" && shows "$tier/game.gba"
done

# Saved again with the same pixels: the converter runs, nothing after it does.
touch default/title.png
make -C default "${debian[@]}" >again.log 2>&1 || bad "make again"
grep -q 'pixpack-convert -H title.png' again.log && ! grep -q -E 'gcc|objcopy' again.log ||
  bad "make: an unchanged picture rebuilt: $(cat again.log)"

# devkitARM's spelling, with stand-ins: DEVKITARM's tools are Debian's, its
# -specs=gba.specs pixpack's start-up code; DEVKITPRO's gbafix notes its call.
dka=$work/devkitARM dkp=$work/devkitPro
mkdir -p "$dka/bin" "$dkp/tools/bin"
cat >"$dka/bin/arm-none-eabi-gcc" <<SH
#!/bin/sh
for a; do
  shift
  if [ "\$a" = -specs=gba.specs ]; then
    set -- "\$@" -nostartfiles -T "$gbadir/rom/gba.ld" "$gbadir/rom/crt0.s"
  else
    set -- "\$@" "\$a"
  fi
done
exec arm-none-eabi-gcc "\$@"
SH
printf '#!/bin/sh\nexec arm-none-eabi-objcopy "$@"\n' >"$dka/bin/arm-none-eabi-objcopy"
printf '#!/bin/sh\necho "$@" >>"%s/gbafix.log"\n' "$work" >"$dkp/tools/bin/gbafix"
chmod +x "$dka"/bin/* "$dkp/tools/bin/gbafix"
export DEVKITARM=$dka DEVKITPRO=$dkp
game devkitarm -n
for want in "$dka/bin/arm-none-eabi-gcc -O2 -Wall -mcpu=arm7tdmi -mthumb -mthumb-interwork .* -c -o main.o main.c" \
  "$dka/bin/arm-none-eabi-gcc -mcpu=arm7tdmi -mthumb -mthumb-interwork -c -o pixpack_unpack_arm.o .*/default/pixpack_unpack_arm.s" \
  "$dka/bin/arm-none-eabi-gcc -mcpu=arm7tdmi -mthumb -mthumb-interwork -specs=gba.specs -o game.elf main.o title.o pixpack_unpack.o pixpack_unpack_arm.o" \
  "$dka/bin/arm-none-eabi-objcopy -O binary game.elf game.gba" "$dkp/tools/bin/gbafix game.gba"; do
  grep -q -x -- "$want *" devkitarm.log || bad "make -n as devkitARM: no '$want' in: $(cat devkitarm.log)"
done
make -C devkitarm >devkitarm.log 2>&1 || { cat devkitarm.log; bad "make as devkitARM"; }
shows devkitarm/game.gba
[ "$(cat gbafix.log 2>/dev/null)" = game.gba ] || bad "gbafix was not run on game.gba"
unset DEVKITARM DEVKITPRO

# The test ROM's main through the same makefile: one decode's cycles a tier.
pixpack-convert -n picture -o picture.c "$picture" || bad "picture.c"
for tier in default fast plain; do
  mkdir -p "cycles-$tier/rom" && cp Makefile picture.c "cycles-$tier/" && cp "$source_dir/tests/gba/main.c" "cycles-$tier/" &&
    cp "$source_dir/gba/rom/timing.h" "cycles-$tier/rom/"
  CPPFLAGS="-I$source_dir/tests/gba" make -C "cycles-$tier" "${debian[@]}" TIER="$tier" PICTURES= \
    >"cycles-$tier.log" 2>&1 || { cat "cycles-$tier.log"; bad "cycles, $tier: make"; continue; }
  echo "$tier: $("$gba_run" "cycles-$tier/game.gba" --picture "$picture")" || bad "cycles, $tier: gba_run"
done

[ "$failed" = 0 ] && echo "the README's makefile: passed"
exit "$failed"
