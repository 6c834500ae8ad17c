#!/usr/bin/env bash
# A project laid out and built as devkitPro's template is (devkitpro/Makefile),
# set up by the README's steps: one installed tier's folder copied whole into
# source/, the picture converted into source/, include/gba.h of the README's
# one line and its one line added to the makefile, for libtonc. Each tier, and
# a C++ game with Butano's flags, builds a ROM that shows the picture in mGBA;
# a second make does nothing, and the fast core, one file, is seen to change.
# usage: devkitpro_test.sh PREFIX SOURCE_DIR GBA_RUN
. "$(dirname "$0")/project_common.sh" "$@"
here=$source_dir/tests/install/devkitpro

section="A devkitPro project"
line=$(readme_block "$section" make)
gba_h=$(awk -v s="## $section" '$0 == s { on = 1; next } /^## / { on = 0 }
  on && /^ +#include </ { sub(/^ +/, ""); print; exit }' "$readme")
[ "$(wc -l <<<"$line")" = 1 ] && [ -n "$line" ] || bad "the README gives no one line for the makefile: '$line'"
[ -n "$gba_h" ] || bad "the README gives no gba.h for libtonc"
readme_block "" c >main.c
[ -s main.c ] || bad "no main.c in the README"
[ "$failed" = 0 ] || exit 1

# Stand-ins for what devkitPro installs: libtonc's u16 (a header of our own)
# and libraries of nothing; libstdc++ for C++, which the game calls nothing of.
mkdir -p libtonc/include libtonc/lib standins
printf '#ifndef TONC_TYPES\n#define TONC_TYPES\ntypedef unsigned short u16;\n#endif\n' \
  >libtonc/include/tonc_types.h
arm-none-eabi-ar rc libtonc/lib/libtonc.a && arm-none-eabi-ar rc standins/libstdc++.a
export LIBTONC=$work/libtonc STANDIN_LIBS=$work/standins PIXPACK_GBA=$gbadir

# project NAME TIER MAIN: a project from the template with TIER's folder and MAIN.
project() {
  local dir=$1 tier=$2 main=$3
  mkdir -p "$dir/source" "$dir/include"
  awk -v line="$line" '$0 == "#README_LINE#" { print line; next } { print }' "$here/Makefile" >"$dir/Makefile"
  cp "$here/rules.mk" "$dir/"
  cp "$gbadir/$tier"/* "$dir/source/"
  cp main.c "$dir/source/$main"
  echo "$gba_h" >"$dir/include/gba.h"
  cp "$picture" "$dir/title.png"
  (cd "$dir" && pixpack-convert -H -d source title.png) || bad "$dir: pixpack-convert -H -d source"
}

for tier in default fast plain; do
  project "$tier" "$tier" main.c
  make -C "$tier" >"$tier.log" 2>&1 || { cat "$tier.log"; bad "$tier: make"; continue; }
  shows "$tier/game.gba"
done
project cxx default main.cpp
make -C cxx >cxx.log 2>&1 && grep -q -- '-fno-rtti -fno-exceptions' cxx.log && grep -q 'arm-none-eabi-g++ .*-o .*game.elf' cxx.log ||
  { cat cxx.log; bad "C++: make"; }
shows cxx/game.gba

# The dependency files: nothing to do again; the fast core's one file changed
# is assembled again, and nothing else is.
if [ -f fast/game.gba ]; then
  make -C fast >again.log 2>&1 && ! grep -q 'arm-none-eabi-' again.log || bad "fast: a second make rebuilt: $(cat again.log)"
  touch fast/source/pixpack_unpack_fast.s
  make -C fast >touched.log 2>&1
  [ "$(grep -c -- '-c .*pixpack_unpack_fast.s' touched.log)" = 1 ] && ! grep -q -- '-c .*\.c ' touched.log ||
    bad "fast: touching its core: $(cat touched.log)"
fi

[ "$failed" = 0 ] && echo "devkitPro project, each tier and C++: passed"
exit "$failed"
