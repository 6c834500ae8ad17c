#!/usr/bin/env bash
# Installs the build into a scratch prefix inside the build tree, runs what
# was installed, checks the man page against --help, and packs a .deb.
# usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -u
build=$(realpath "$1")
source_dir=$(realpath "$2")
version=$3
prefix=$build/install-test/prefix
rm -rf "$build/install-test"
mkdir -p "$build/install-test/work"
cd "$build/install-test/work" || exit 1

failed=0
bad() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" >install.log 2>&1 || { cat install.log; bad "cmake --install"; }
expected="bin/pixpack
bin/pixpack-convert
share/applications/pixpack.desktop
share/doc/pixpack/LICENSE
share/man/man1/pixpack-convert.1
share/pixpack/gba/pixpack_unpack.c
share/pixpack/gba/pixpack_unpack.h
share/pixpack/gba/pixpack_unpack_arm.s
share/pixpack/gba/pixpack_unpack_fast.s
share/pixpack/gba/pixpack_unpack_fast/blocks.s
share/pixpack/gba/pixpack_unpack_fast/general.s
share/pixpack/gba/pixpack_unpack_fast/tail.s
share/pixpack/gba/pixpack_unpack_fast/words.s
share/pixpack/gba/pixpack_unpack_fast/words_o.s"
# The viewer ROM, where the build had a GBA cross compiler to make it.
viewer=$build/viewer/viewer.gba
[ -f "$viewer" ] && expected+=$'\nshare/pixpack/viewer.gba'
got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[ "$got" = "$expected" ] || bad "installed tree: $got"

convert=$prefix/bin/pixpack-convert
[ "$("$convert" --version)" = "pixpack-convert $version" ] || bad "installed --version: $("$convert" --version)"
"$convert" -n pic -o pic.c "$source_dir/tests/data/pic3x2.bmp" && cmp -s pic.c "$source_dir/tests/data/golden/pic3x2.c" ||
  bad "installed conversion"
if [ -f "$viewer" ]; then  # --rom finds the installed viewer, away from the build
  past_header=$(($(stat -c %s "$viewer") - 192))
  "$convert" --rom pic.gba "$source_dir/tests/data/pic3x2.bmp" &&
    cmp -s -i 192 -n "$past_header" pic.gba "$prefix/share/pixpack/viewer.gba" ||
    bad "installed --rom"
fi
cmp -s "$prefix/share/doc/pixpack/LICENSE" "$source_dir/LICENSE" || bad "installed licence"
for f in $(sed -n 's|^share/pixpack/gba/||p' <<<"$expected"); do
  cmp -s "$prefix/share/pixpack/gba/$f" "$source_dir/gba/$f" || bad "decoder source $f"
done

# The man page renders without a warning and lists every option --help lists, and no other.
man_page=$prefix/share/man/man1/pixpack-convert.1
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" >man.txt 2>man.err || bad "man -l failed"
[ -s man.txt ] && [ ! -s man.err ] || bad "man -l: $(cat man.err)"
grep -q '^OPTIONS' man.txt || bad "man page has no OPTIONS"
grep -q "^\.TH PIXPACK-CONVERT 1 .* \"pixpack $version\"" "$man_page" || bad "man page is not of version $version"
help_options=$("$convert" --help | grep -E '^  -' | grep -o -E -- '(^|[ ,])--?[a-zA-Z][-a-zA-Z]*' | tr -d ' ,' | sort -u)
man_options=$(awk '/^\.SH OPTIONS/ { on = 1; next } /^\.SH/ { on = 0 } on && prev == ".TP" { print } { prev = $0 }' "$man_page" |
  sed 's/\\-/-/g' | grep -o -E -- '(^|[ ",])--?[a-zA-Z][-a-zA-Z]*' | tr -d ' ",' | sort -u)
[ -n "$help_options" ] && [ "$help_options" = "$man_options" ] ||
  bad "options: --help has $(echo $help_options), the man page $(echo $man_options)"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/pixpack.desktop" || bad "desktop entry"
else
  echo "SKIP: desktop entry not validated (no desktop-file-validate, Debian package desktop-file-utils)"
fi

# The README's uninstall: what the manifest lists is all that was installed.
xargs rm -f <"$build/install_manifest.txt" && [ -z "$(find "$prefix" -type f)" ] ||
  bad "left after uninstalling: $(find "$prefix" -type f)"

# A Debian package of the same tree.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/install-test/deb" >cpack.log 2>&1 || { cat cpack.log; bad "cpack"; }
deb=$(ls "$build"/install-test/deb/*.deb 2>/dev/null | head -1)
if [ -n "$deb" ]; then
  listed=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | sort)
  [ "$listed" = "$expected" ] || bad "package holds: $listed"
  dpkg-deb -f "$deb" Package Version Depends | grep -q "Version: $version" || bad "package version"
else
  bad "no .deb made"
fi

[ "$failed" = 0 ] && echo "install: passed"
exit "$failed"
