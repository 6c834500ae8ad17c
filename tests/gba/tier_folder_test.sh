#!/usr/bin/env bash
# A tier's folder as installed, copied alone into an empty folder and built
# there with no -I and no -D, gives the very objects the ROM tests use: the
# same code and data (objdump -d -s), the fast core's one file included.
# usage: tier_folder_test.sh ARM_GCC ARM_OBJDUMP "C_FLAGS" TIER_FOLDER OBJECT_FOLDER
set -u
gcc=$1 objdump=$2 flags=$3 folder=$4 objects=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$folder"/* "$work"/ && cd "$work" || exit 1

failed=0
bad() { echo "FAIL: $*"; failed=1; }
dump() { "$objdump" -d -s "$1" | tail -n +3; }

sources=$(ls *.c *.s 2>/dev/null)
[ -n "$sources" ] || bad "no sources in $folder"
for f in $sources; do
  o=${f%.*}.o
  case $f in
    *.c) $gcc $flags -c "$f" -o "$o" ;;
    *.s) $gcc -mcpu=arm7tdmi -c "$f" -o "$o" ;;
  esac || { bad "$f does not build alone"; continue; }
  [ -f "$objects/$o" ] || { bad "$f: the ROM tests have no $o"; continue; }
  cmp -s <(dump "$o") <(dump "$objects/$o") || bad "$f: not the object the ROM tests use ($objects/$o)"
done
[ "$(ls "$objects"/*.o | wc -l)" = "$(wc -w <<<"$sources")" ] || bad "the ROM tests link $(ls "$objects") but $folder has $sources"
[ "$failed" = 0 ] && echo "$folder: $(echo $sources) build alone, the same objects"
exit "$failed"
