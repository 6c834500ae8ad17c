#!/usr/bin/env bash
# Installs the build into a scratch prefix inside the build tree, runs what
# was installed, checks the man page against --help, and packs a .deb,
# which a release build (LINT yes) also puts through lintian.
# usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION LINT
set -u
build=$(realpath "$1")
source_dir=$(realpath "$2")
version=$3
lint=$4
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
share/bash-completion/completions/pixpack
share/bash-completion/completions/pixpack-convert
share/cmake/pixpack/pixpackConfig.cmake
share/cmake/pixpack/pixpackConfigVersion.cmake
share/doc/pixpack/LICENSE
share/doc/pixpack/changelog.gz
share/doc/pixpack/copyright
share/icons/hicolor/128x128/apps/pixpack.png
share/icons/hicolor/16x16/apps/pixpack.png
share/icons/hicolor/24x24/apps/pixpack.png
share/icons/hicolor/256x256/apps/pixpack.png
share/icons/hicolor/32x32/apps/pixpack.png
share/icons/hicolor/48x48/apps/pixpack.png
share/icons/hicolor/64x64/apps/pixpack.png
share/icons/hicolor/scalable/apps/pixpack.svg
share/man/man1/pixpack-convert.1.gz
share/man/man1/pixpack.1.gz
share/pixpack/gba/default/pixpack_unpack.c
share/pixpack/gba/default/pixpack_unpack.h
share/pixpack/gba/default/pixpack_unpack_arm.s
share/pixpack/gba/fast/pixpack_unpack.c
share/pixpack/gba/fast/pixpack_unpack.h
share/pixpack/gba/fast/pixpack_unpack_fast.s
share/pixpack/gba/plain/pixpack_unpack.c
share/pixpack/gba/plain/pixpack_unpack.h
share/pixpack/gba/rom/crt0.s
share/pixpack/gba/rom/gba.ld
share/pkgconfig/pixpack.pc"
# The viewer ROM, where the build had a GBA cross compiler to make it.
viewer=$build/viewer/viewer.gba
[ -f "$viewer" ] && expected=$(printf '%s\nshare/pixpack/viewer.gba' "$expected" | sort)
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
# The copyright file holds LICENSE's text, in its own format.
sed -n '/^License: Zlib$/,$p' "$prefix/share/doc/pixpack/copyright" | sed '1,/^License: Zlib$/d' |
  sed 's/^ //; s/^\.$//' | cmp -s - <(sed 1,2d "$source_dir/LICENSE") || bad "copyright file: not LICENSE's text"
[ "$(zcat "$prefix/share/doc/pixpack/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  bad "changelog: its latest entry is not version $version"
# The tiers' folders as the build made them (tests/gba builds each alone).
for f in $(sed -n 's|^share/pixpack/gba/\([a-z]*/pixpack_\)|\1|p' <<<"$expected"); do
  cmp -s "$prefix/share/pixpack/gba/$f" "$build/gba/tiers/$f" || bad "decoder source $f"
done

# Each man page renders without a warning and lists every option --help
# lists, and no other. --help and --version need no display.
for program in pixpack pixpack-convert; do
  man_page=$prefix/share/man/man1/$program.1.gz
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" >man.txt 2>man.err || bad "man -l $program failed"
  [ -s man.txt ] && [ ! -s man.err ] || bad "man -l $program: $(cat man.err)"
  grep -q '^OPTIONS' man.txt || bad "$program: man page has no OPTIONS"
  zcat "$man_page" | grep -q "^\.TH ${program^^} 1 .* \"pixpack $version\"" || bad "$program: man page is not of version $version"
  help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/$program" --help) ||
    bad "$program --help without a display"
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/$program" --version)" = "$program $version" ] ||
    bad "$program --version without a display"
  help_options=$(grep -E '^  -' <<<"$help" | grep -o -E -- '(^|[ ,])--?[a-zA-Z][-a-zA-Z]*' | tr -d ' ,' | sort -u)
  man_options=$(zcat "$man_page" | awk '/^\.SH OPTIONS/ { on = 1; next } /^\.SH/ { on = 0 } on && prev == ".TP" { print } { prev = $0 }' |
    sed 's/\\-/-/g' | grep -o -E -- '(^|[ ",])--?[a-zA-Z][-a-zA-Z]*' | tr -d ' ",' | sort -u)
  [ -n "$help_options" ] && [ "$help_options" = "$man_options" ] ||
    bad "$program options: --help has $(echo $help_options), the man page $(echo $man_options)"
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/pixpack.desktop" || bad "desktop entry"
else
  echo "SKIP: desktop entry not validated (no desktop-file-validate, Debian package desktop-file-utils)"
fi
# A desktop that has the installed entry, indexed as the package's trigger
# indexes it, and the system's MIME data offers the window for a PNG. In a
# scratch home, so that the user's own choices play no part.
home=$build/install-test/home
mkdir -p "$home/data/applications" "$home/config"
cp "$prefix/share/applications/pixpack.desktop" "$home/data/applications/" &&
  update-desktop-database "$home/data/applications" || bad "update-desktop-database"
offered=$(PATH="$prefix/bin:$PATH" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_DATA_DIRS=/usr/share gio mime image/png 2>&1)
grep -q -x -P '\tpixpack\.desktop' <<<"$offered" || bad "not offered to open a PNG: $offered"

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
  # Computed from the programs: the C library too, not only Qt.
  dpkg-deb -f "$deb" Depends | grep -q -E '(^|, )libc6 .*libqt6widgets6' || bad "package depends: $(dpkg-deb -f "$deb" Depends)"
  [ "$(dpkg-deb -f "$deb" Recommends)" = qt6-image-formats-plugins ] || bad "package recommends: $(dpkg-deb -f "$deb" Recommends)"
  if [ "$lint" = yes ]; then
    lintian -I "$deb" >lintian.txt 2>lintian.err
    cat lintian.txt
    # Information it may give, each for a reason: cpack's plain strip keeps
    # .comment; LICENSE stays beside the decoder's docs for those who copy
    # it into a game.
    kept='^I: pixpack: (binary-has-unneeded-section \.comment \[usr/bin/pixpack(-convert)?\]|extra-license-file \[usr/share/doc/pixpack/LICENSE\])$'
    tags=$(grep -E '^[EWIPX]: ' lintian.txt | grep -v -E "$kept")
    [ -s lintian.txt ] || [ ! -s lintian.err ] || bad "lintian failed: $(cat lintian.err)"
    [ -z "$tags" ] || bad "lintian: $tags"
  else
    echo "SKIP: lintian (a sanitizer or unoptimised build is not what is shipped)"
  fi
else
  bad "no .deb made"
fi

[ "$failed" = 0 ] && echo "install: passed"
exit "$failed"
