#!/usr/bin/env bash
# Remakes library_names.txt: the names that libtonc's tonc.h and libgba's
# gba.h define at file scope (macros, functions, objects, typedefs, enum
# constants), Butano's, and the decoder's own.
# usage: convert/library_names.sh LIBTONC_INCLUDE LIBGBA_INCLUDE "VERSIONS" >convert/library_names.txt
# where VERSIONS says which commits of the two the folders come from.
# Needs arm-none-eabi-gcc with newlib, clang-14 and python3.
set -eu
tonc=$(realpath "$1")
libgba=$(realpath "$2")
versions=$3
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc=(arm-none-eabi-gcc -mcpu=arm7tdmi -mthumb)
"${cc[@]}" -dM -E -x c /dev/null | awk '{ sub(/\(.*/, "", $2); print $2 }' | sort -u >"$work/builtin"

# names INCLUDE_DIR HEADER: every name HEADER brings that a file in INCLUDE_DIR
# defines; those reserved to the compiler (__x, _X) are refused anyway.
names() {
  local dir=$1 header=$2
  echo "#include <$header>" >"$work/t.c"
  # Macros the headers of dir define, not those of newlib they include.
  "${cc[@]}" -I"$dir" -dM -E "$work/t.c" | awk '{ sub(/\(.*/, "", $2); print $2 }' | sort -u |
    comm -23 - "$work/builtin" >"$work/macros"
  sed -n 's/^[[:space:]]*#[[:space:]]*define[[:space:]]\{1,\}\([A-Za-z_][A-Za-z0-9_]*\).*/\1/p' \
    "$dir"/*.h | sort -u | comm -12 "$work/macros" - >"$work/own_macros"
  clang-14 --target=arm-none-eabi -mcpu=arm7tdmi -mthumb -isystem /usr/lib/arm-none-eabi/include \
    -I"$dir" -fsyntax-only -Wno-everything -Xclang -ast-dump=json "$work/t.c" >"$work/ast.json"
  python3 - "$work/ast.json" "$dir/" >"$work/decls" <<'PY'
import json, sys
root = sys.argv[2]
names, where = set(), [None]
def walk(node, top):
    loc = node.get('loc', {})
    f = loc.get('file') or loc.get('expansionLoc', {}).get('file') or loc.get('spellingLoc', {}).get('file')
    if f:
        where[0] = f
    kind, mine = node.get('kind'), (where[0] or '').startswith(root)
    if top and mine and kind in ('FunctionDecl', 'VarDecl', 'TypedefDecl') and node.get('name'):
        names.add(node['name'])
    if kind == 'EnumConstantDecl' and mine:
        names.add(node['name'])
    for child in node.get('inner', []):
        walk(child, kind == 'TranslationUnitDecl')
walk(json.load(open(sys.argv[1])), False)
print('\n'.join(sorted(names)))
PY
  sort -u "$work/own_macros" "$work/decls" | grep -v -E '^(__|_[A-Z])' || true
}

cat <<TEXT
# Names a GBA program's libraries define at file scope. An array, or a macro or
# include guard of its header (NAME_WIDTH, NAME_HEIGHT, NAME_WORDS,
# PIXPACK_NAME_H with NAME in upper case), named the same would be redefined or
# would redefine them, often silently. One name a line under the library's
# name in brackets; a name ending in * stands for every name it begins.
# Made by convert/library_names.sh: libtonc's include/tonc.h and what it
# includes, libgba's include/gba.h and what it includes; macros as the compiler
# lists them (-dM), declarations from clang's syntax tree. Gathered from
# $versions.

[libtonc]
TEXT
names "$tonc" tonc.h
echo
echo "[libgba]"
names "$libgba" gba.h
cat <<'TEXT'

# Butano is C++: its names are in namespace bn, and every macro it defines
# starts with BN_ (its documentation's "Defines").
[Butano]
bn
BN_*

# The decoder's own names, which a program sees beside the picture's: its
# functions, types and symbols all begin with pixpack_.
[the decoder]
pixpack_*
TEXT
grep -ohE '\bPIXPACK_[A-Za-z0-9_]+' "$here"/../gba/*.[chs] "$here"/../gba/*/*.s | sort -u
