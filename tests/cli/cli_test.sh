#!/usr/bin/env bash
# pixpack-convert from the outside: what it writes, and how it fails.
# usage: cli_test.sh PIXPACK_CONVERT TEST_DATA_DIR ARRAY_CHECK MAKE_PICTURE
set -u
convert=$(realpath "$1")
data=$(realpath "$2")
check=$(realpath "$3")
make_picture=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0
failed=0
skipped=0
ok() { passed=$((passed + 1)); }
bad() { echo "FAIL: $*"; failed=$((failed + 1)); }
skip() { echo "SKIP: $*"; skipped=$((skipped + 1)); }

# expect NAME STATUS MESSAGE -- ARGS...: runs the converter, checks its exit
# status and that stderr is exactly one line "pixpack-convert: MESSAGE...".
expect() {
  local name=$1 status=$2 message=$3
  shift 4
  "$convert" "$@" >out.txt 2>err.txt
  local got=$?
  if [ "$got" -ne "$status" ]; then
    bad "$name: exit $got, wanted $status ($(cat err.txt))"
    return
  fi
  if [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -q -F -- "pixpack-convert: $message" err.txt; then
    bad "$name: stderr was '$(cat err.txt)', wanted 'pixpack-convert: $message'"
    return
  fi
  ok
}

# The file at the output path is untouched and nothing else appeared beside it.
unchanged() {
  local name=$1 dir=$2
  if ! cmp -s "$dir/old.c" "$work/precious"; then bad "$name: old file changed"; return; fi
  if [ "$(ls -A "$dir")" != "old.c" ]; then bad "$name: left $(ls -A "$dir" | tr '\n' ' ')"; return; fi
  ok
}

printf 'keep me\r\n' >precious
fresh_old() { mkdir -p "$1" && cp precious "$1/old.c"; }

# --- what it writes
cp "$data/pic3x2.bmp" .
"$convert" -n pic pic3x2.bmp && cmp -s pic3x2.c "$data/golden/pic3x2.c" && ok || bad "3x2 picture"
cp "$data/pic3x2.bmp" "2nd level.bmp"
"$convert" "2nd level.bmp" && grep -q -F 'const u16 pic_2nd_level[]= {' "2nd level.c" && ok ||
  bad "default output path and name"
mkdir -p sub && cp "$data/noise128.bmp" sub/
"$convert" sub/noise128.bmp && [ -f sub/noise128.c ] && ok || bad "default output beside the input"
# Formats of Qt's image format plugins (qt6-image-formats-plugins), as listed.
for kind in webp tiff; do
  "$convert" -n pic -o "from_$kind.c" "$data/pic3x2.$kind" && cmp -s "from_$kind.c" "$data/golden/pic3x2.c" && ok ||
    bad "3x2 picture as $kind"
done
[ "$("$convert" --list-formats | grep -c -x -E 'bmp|png|jpeg|gif|webp|tiff')" = 6 ] && ok ||
  bad "--list-formats: $("$convert" --list-formats | tr '\n' ' ')"
# A format the converter knows by its content loads no image plugin but its
# own: a call's start-up would otherwise load them all (ld.so lists each load).
"$make_picture" png one.png && "$make_picture" jpeg one.jpeg
for row in "one.png:" "pic3x2.bmp:" "one.jpeg:libqjpeg.so"; do
  input=${row%%:*} wanted=${row#*:}
  got=$(LD_DEBUG=files "$convert" -o plugins.c "$input" 2>&1 >/dev/null |
    grep -o 'imageformats/[^ ]*\.so' | sort -u | sed 's|imageformats/||' | tr '\n' ' ')
  [ "$got" = "${wanted:+$wanted }" ] && ok || bad "$input loaded the image plugins '$got'"
done
"$convert" --help | grep -q 'Usage: pixpack-convert' && ok || bad "--help"
"$convert" --version | grep -q -E '^pixpack-convert [0-9]+\.[0-9]+' && ok || bad "--version"

# Transparent parts are shown over EFEFEF, as in the window, or over --background.
cp "$data/clear2x1.png" .
while read -r words args; do
  "$convert" -o clear.c -n clear $args clear2x1.png && [ "$(sed -n 3p clear.c | tr -d '\r')" = "$words" ] &&
    ok || bad "background '$args': $(sed -n 3p clear.c)"
done <<'END'
0x77BD,0x1F
0x77BD,0x1F --background EFEFEF
0x1084,0x1F --background 202020
0x7FFF,0x1F --background #ffffff
END

# A file that was there is replaced whole; its permissions stay. It is a new
# file: another hard link to the old one keeps the old text.
fresh_old repl && chmod 640 repl/old.c && ln repl/old.c repl/link.c
"$convert" -n pic -o repl/old.c pic3x2.bmp && cmp -s repl/old.c "$data/golden/pic3x2.c" &&
  [ "$(stat -c %a repl/old.c)" = 640 ] && cmp -s repl/link.c precious && ok || bad "replacing an existing file"

# Standard output, a FIFO and a pipe are written into, and a pipe is read.
"$convert" -n pic -o - pic3x2.bmp >stdout.c && cmp -s stdout.c "$data/golden/pic3x2.c" && ok || bad "-o -"
"$convert" -n pic -o /dev/stdout pic3x2.bmp | cmp -s - "$data/golden/pic3x2.c" && ok || bad "-o /dev/stdout"
mkfifo fifo
timeout 10 cat fifo >from_fifo.c &  # bounded, should the converter never open it
"$convert" -n pic -o fifo pic3x2.bmp
wait $!
[ -p fifo ] && cmp -s from_fifo.c "$data/golden/pic3x2.c" && ok || bad "-o FIFO"
rm fifo
cat pic3x2.bmp | "$convert" -n pic -o piped.c /dev/stdin && cmp -s piped.c "$data/golden/pic3x2.c" && ok ||
  bad "INPUT from a pipe"

# After --, an INPUT may start with -.
cp pic3x2.bmp ./-dash.bmp && cp pic3x2.bmp ./--help
"$convert" -n pic -- -dash.bmp && cmp -s ./-dash.c "$data/golden/pic3x2.c" && ok || bad "-- before an INPUT named -dash.bmp"
"$convert" -n pic -o help.c -- --help >/dev/null && cmp -s help.c "$data/golden/pic3x2.c" && ok || bad "-- before an INPUT named --help"
cp pic3x2.bmp ./-o
"$convert" -n pic -o dash_o.c -- -o && cmp -s dash_o.c "$data/golden/pic3x2.c" && ok || bad "-- before an INPUT named -o"
# - is standard input, and by default the C file goes to standard output.
"$convert" - <pic3x2.bmp >stdin.c && sed 's/const u16 picture\[\]/const u16 pic[]/' stdin.c | cmp -s - "$data/golden/pic3x2.c" &&
  [ ! -e ./-.c ] && ok || bad "INPUT - to standard output"
"$convert" -n pic -H --header=stdin.h -o stdin2.c - <pic3x2.bmp && cmp -s stdin2.c "$data/golden/pic3x2.c" &&
  grep -q PIC_WORDS stdin.h && ok || bad "INPUT - with -o and --header"

# -v never shares a stream with an output: its line goes to stderr, with the
# bytes really written.
"$convert" -v -n pic -o - pic3x2.bmp >verbose.c 2>verbose.txt && cmp -s verbose.c "$data/golden/pic3x2.c" &&
  grep -q -x "pic3x2.bmp: 3 x 2 pixels, 4 words; - $(stat -c %s verbose.c) bytes written" verbose.txt && ok ||
  bad "-v with -o -: '$(cat verbose.txt)'"
# The content decides the format, never the name.
cp pic3x2.bmp bmp_named.png && cp pic3x2.bmp bmp_named.jpg
for f in bmp_named.png bmp_named.jpg; do
  "$convert" -n pic -o named.c "$f" && cmp -s named.c "$data/golden/pic3x2.c" && ok || bad "a BMP named $f"
done
# A file size limit (ulimit -f) fails that write, with its cause; the batch goes on.
mkdir -p fsize && cp "$data/noise128.bmp" .
(ulimit -f 16 && "$convert" -d fsize noise128.bmp pic3x2.bmp 2>err.txt; echo $? >status)
[ "$(cat status)" = 1 ] && [ "$(wc -l <err.txt)" = 1 ] &&
  grep -q -x "pixpack-convert: fsize/noise128.c: cannot write: File too large" err.txt &&
  [ "$(ls -A fsize)" = pic3x2.c ] && ok || bad "ulimit -f: status $(cat status), '$(cat err.txt)', wrote $(ls -A fsize)"

# --- the generated files compile
for f in pic3x2.c sub/noise128.c "$data"/golden/*.c; do
  gcc -fsyntax-only -Wall -Werror -I"$here" -x c "$f" && ok || bad "compiling $f"
done

# --- the same call spelt in other ways writes the same files; -- ends the options
while read -r args; do
  rm -f x.c x.h
  # shellcheck disable=SC2086
  "$convert" $args pic3x2.bmp && cmp -s x.c "$data/golden/pic3x2.c" && ok || bad "spelling '$args'"
  if [[ $args == *H* || $args == *--header* ]]; then [ -f x.h ] && ok || bad "spelling '$args': no x.h"; fi
done <<'END'
-n pic -o x.c
-npic -ox.c
-o=x.c -n=pic
--name pic --output x.c
--name=pic --output=x.c
-Hvnpic -o x.c
-vHox.c --name=pic
--header -n pic -o x.c
--header=x.h -n pic -o x.c
END
cp pic3x2.bmp ./-x.bmp
"$convert" -n pic -- -x.bmp && cmp -s ./-x.c "$data/golden/pic3x2.c" && ok || bad "-- then an INPUT starting with -"
"$convert" --help -x | grep -q 'Usage: pixpack-convert' && ok || bad "--help: what follows it counts"

# --- usage errors: exit 2, in short and long spellings
fresh_old u
mkdir -p dup && cp pic3x2.bmp dup/ && cp pic3x2.bmp dup/pic3x2.png
for spelling in short long; do
  if [ $spelling = short ]; then o=-o n=-n d=-d; else o=--output n=--name d=--directory; fi
  expect "$spelling: no input" 2 "no INPUT given" -- $o u/old.c
  expect "$spelling: missing value" 2 "$o: needs a value" -- pic3x2.bmp $o
  for pair in "$o u/old.c:-o" "$n pic:-n" "--header=u/old.c:--header" "--preview u/old.c:--preview"; do
    expect "$spelling: ${pair%:*} with two inputs" 2 "${pair##*:}: names one file, but 2 INPUTs" -- ${pair%:*} pic3x2.bmp sub/noise128.bmp
  done
  expect "$spelling: -o and -d" 2 "-o and -d: give one or the other" -- $o u/old.c $d u pic3x2.bmp
  expect "$spelling: same output twice" 2 "u/pic3x2.c: would be written for both" -- $d u pic3x2.bmp dup/pic3x2.bmp
  expect "$spelling: header over the output" 2 "u/old.c: would be both the C file and the header of pic3x2.bmp" -- $o u/old.c --header=u/old.c pic3x2.bmp
  expect "$spelling: preview over the output" 2 "u/old.c: would be both the C file and the preview of pic3x2.bmp" -- $o u/old.c --preview u/old.c pic3x2.bmp
  for name in "" "9lives" "my pic" "int" "a;b" "__LINE__" "main"; do
    expect "$spelling: bad name '$name'" 2 "u/old.c: " -- $o u/old.c $n "$name" pic3x2.bmp
  done
  expect "$spelling: name with a newline" 2 'u/old.c: array name "a\nb" is not' -- $o u/old.c $n $'a\nb' pic3x2.bmp
done
while IFS='|' read -r message args; do
  # shellcheck disable=SC2086
  expect "'$args'" 2 "$message" -- $args
done <<'END'
-x: unknown option|-x pic3x2.bmp
-x: unknown option|-Hx pic3x2.bmp
--frobnicate: unknown option|--frobnicate pic3x2.bmp
-o: needs a value|pic3x2.bmp -Ho
--background: needs a value|pic3x2.bmp --background
--output: needs a value|--output= pic3x2.bmp
--header: needs a value|--header= pic3x2.bmp
--verbose: takes no value|--verbose=yes pic3x2.bmp
--width: only with --decode|--width 3 pic3x2.bmp
--min-run: needs a value|pic3x2.bmp --min-run
--min-run: 1 is not a whole number from 2 to 16|--min-run 1 pic3x2.bmp
--min-run: 17 is not a whole number from 2 to 16|--min-run=17 pic3x2.bmp
--min-run: 4x is not a whole number from 2 to 16|--min-run 4x pic3x2.bmp
--min-run: not with --decode|--decode pic3x2.c --width 3 --min-run 3
--fit: needs a value|pic3x2.bmp --fit
--fit 0x160: the width must be from 1 to 32768|--fit 0x160 pic3x2.bmp
--fill 240x0: the height must be from 1 to 32768|--fill=240x0 pic3x2.bmp
--fit 240: not a size WxH, such as 240x160|--fit 240 pic3x2.bmp
--fill 240x160x2: not a size WxH, such as 240x160|--fill 240x160x2 pic3x2.bmp
--fit 5000x5000: 25000000 pixels, more than the 16777216 a cartridge can hold|--fit 5000x5000 pic3x2.bmp
--fit and --fill: give one or the other|--fit 240x160 --fill 240x160 pic3x2.bmp
--fit: not with --decode|--decode pic3x2.c --width 3 --fit 240x160
--fill: not with --decode|--decode pic3x2.c --width 3 --fill 240x160
--dither: not with --decode|--decode pic3x2.c --width 3 --dither
-H: the C file goes to standard output; name the header with --header=HEADER|-H -o - pic3x2.bmp
-H: the C file goes to standard output; name the header with --header=HEADER|-H -
--header=-: the header needs a file; standard output is for the C file|--header=- pic3x2.bmp
--preview -: the preview needs a file; standard output is for the C file|--preview - pic3x2.bmp
-d: INPUT - has no name to put in DIR; give -o|-d u -
-: standard input is given as INPUT twice|- -
END
for colour in "" 12345 EFEFEFE GGGGGG 0x1234; do
  expect "bad background '$colour'" 2 "--background $colour: not a colour RRGGBB" -- --background "$colour" -o u/old.c pic3x2.bmp
done
expect "same output, two stems" 2 "dup/pic3x2.c: would be written for both" -- dup/pic3x2.bmp dup/pic3x2.png
expect "header over the input" 2 "pic3x2.bmp: is the input picture" -- --header=pic3x2.bmp pic3x2.bmp
[ ! -e dup/pic3x2.c ] && ok || bad "refused many-picture call wrote something"
# Names that would clash with the GBA libraries' own, given or made from the file name.
cp pic3x2.bmp screen.bmp
expect "a library's macro" 2 'u/old.c: array name "screen" gives its header the macro SCREEN_WIDTH, which libtonc and libgba define too; give another with -n, such as -n screen_pic' -- -o u/old.c screen.bmp
mkdir -p case/a case/b && cp pic3x2.bmp case/a/title.bmp && cp pic3x2.bmp case/b/Title.bmp
expect "names apart only in case" 2 'u/Title.c: array name "Title" differs from "title" (case/a/title.bmp) only in case, so both headers would define TITLE_WIDTH and PIXPACK_TITLE_H; convert one alone, with -n, such as -n Title_2' -- -H -d u case/a/title.bmp case/b/Title.bmp
cp pic3x2.bmp same.c
mkdir -p d && ln -sf ../same.c d/link.c && ln -f same.c hard.c
for spelling in same.c ./same.c d/../same.c d/link.c "$work/same.c" hard.c; do
  expect "output is the input as $spelling" 2 "$spelling: is the input picture" -- -o "$spelling" same.c
done
unchanged "usage errors" u

# --- conversion failures: exit 1, old file kept, nothing left behind
fresh_old f
printf 'not a picture\n' >words.bmp
expect "missing input" 1 "missing.bmp: no such file" -- -o f/old.c missing.bmp
expect "not a picture" 1 "words.bmp: not a picture" -- -o f/old.c words.bmp
expect "too wide" 1 "$data/wide32769.bmp: the picture is 32769 x 1 pixels" -- -o f/old.c "$data/wide32769.bmp"
expect "input is a folder" 1 "sub: is a folder" -- -o f/old.c sub
long=$(printf 'x/%.0s' {1..3000})
expect "input path too long" 1 "$long.bmp: cannot open: File name too long" -- -o f/old.c "$long.bmp"
# Truncated and damaged pictures, and PNG text that would decompress to
# gigabytes (built here: about 1.4 MB on disk).
for kind in bmp png jpeg gif; do
  "$make_picture" "$kind" "whole.$kind"
  size=$(stat -c %s "whole.$kind")
  for cut in $((size / 10)) $((size * 6 / 10)) $((size * 99 / 100)) $((size - 1)); do
    head -c "$cut" "whole.$kind" >"cut.$kind"
    expect "$kind cut to $cut of $size bytes" 1 "cut.$kind: the file is truncated: it ends " -- -o f/old.c "cut.$kind"
  done
done
cp whole.png crc.png && printf 'XXXX' | dd of=crc.png bs=1 seek=$(($(stat -c %s crc.png) - 4)) conv=notrunc 2>/dev/null
expect "PNG with a bad CRC" 1 "crc.png: the file is damaged: IEND: CRC error" -- -o f/old.c crc.png
"$make_picture" text-bomb bomb.png
expect "PNG text bomb" 1 "bomb.png: its text chunks may decompress to more than the 1024 MiB limit" -- -o f/old.c bomb.png
"$make_picture" deep-claim deep.png
expect "16-bit PNG over the limit once decoded" 1 "deep.png: the picture is 12000 x 12000 pixels of 16 bits a channel, which take 1099 MiB to decode, more than the 1024 MiB limit" -- -o f/old.c deep.png
unchanged "conversion failures" f
expect "missing folder" 1 "f/none/x.c: cannot create: the folder f/none does not exist" -- -o f/none/x.c pic3x2.bmp
expect "output is a folder" 1 "f: is a folder" -- -o f pic3x2.bmp
expect "output path too long" 1 "f/$long.c: cannot create: File name too long" -- -o "f/$long.c" pic3x2.bmp
unchanged "output path failures" f

# A picture's files are replaced together or not at all: when one cannot be
# written, the others stay as they were and nothing is left beside them.
mkdir -p together && printf 'old c' >together/t.c && printf 'old h' >together/t.h && printf 'old png' >together/t.png
mkdir -p together/t.dir
locked=
if chattr +i together/t.h 2>/dev/null; then locked=yes; chattr -i together/t.h; fi
while IFS='|' read -r message args; do
  [ "$args" = chattr ] && { [ -n "$locked" ] || { skip "chattr +i: not on this file system"; continue; }; }
  [ "$args" = chattr ] && chattr +i together/t.h && args="-o together/t.c --header=together/t.h --preview together/t.png"
  # shellcheck disable=SC2086
  expect "together: $args" 1 "$message" -- -n t $args "$data/noise128.bmp"
  chattr -i together/t.h 2>/dev/null
  [ "$(cat together/t.c)$(cat together/t.h)$(cat together/t.png)" = "old cold hold png" ] &&
    [ "$(ls -A together | tr '\n' ' ')" = "t.c t.dir t.h t.png " ] && ok || bad "together: $args: $(ls -A together | tr '\n' ' ')"
done <<'END'
together/nodir/t.h: cannot create: the folder together/nodir does not exist|-o together/t.c --header=together/nodir/t.h --preview together/t.png
together/t.dir: is a folder|-o together/t.c -H --header=together/t.h --preview together/t.dir
together/nodir/t.c: cannot create: the folder together/nodir does not exist|-o together/nodir/t.c --header=together/t.h --preview together/t.png
together/t.h: cannot replace: the file is immutable or append-only (chattr)|chattr
END

# --- many pictures a call: each output beside its input or in -d DIR; every
# failure is its own line and the other pictures are still written.
mkdir -p many/in many/out && cp pic3x2.bmp many/in/a.bmp && cp "$data/noise128.bmp" many/in/b-2.bmp
printf 'junk' >many/in/junk.bmp
"$convert" -H -d many/out many/in/a.bmp many/in/missing.bmp many/in/b-2.bmp many/in/junk.bmp 2>err.txt
status=$?
[ $status = 1 ] && [ "$(wc -l <err.txt)" = 2 ] && grep -q "^pixpack-convert: many/in/missing.bmp: no such file" err.txt &&
  grep -q "^pixpack-convert: many/in/junk.bmp: " err.txt && ok || bad "many: status $status, '$(cat err.txt)'"
[ "$(ls many/out | tr '\n' ' ')" = "a.c a.h b-2.c b-2.h " ] && ok || bad "many: wrote $(ls many/out | tr '\n' ' ')"
grep -q -F 'const u16 b_2[]= {' many/out/b-2.c && grep -q -F 'extern const unsigned short b_2[B_2_WORDS];' many/out/b-2.h &&
  ok || bad "many: names from the inputs"
"$convert" -n pic -o single.c pic3x2.bmp && cmp -s single.c "$data/golden/pic3x2.c" &&
  sed 's/const u16 a\[\]/const u16 pic[]/' many/out/a.c | cmp -s - single.c && ok || bad "many: same bytes as one call"
"$convert" many/in/a.bmp && [ -f many/in/a.c ] && [ ! -e many/in/a.h ] && ok || bad "many: default folder"

# --- a file whose bytes stay the same keeps its time stamp
cp pic3x2.bmp stamp.bmp
"$convert" -H --preview stamp.png stamp.bmp && touch -d '2001-02-03 04:05:06' stamp.c stamp.h stamp.png || bad "stamp: first run"
"$convert" -v -H --preview stamp.png stamp.bmp 2>verbose.txt
[ "$(stat -c %Y stamp.c stamp.h stamp.png | sort -u)" = "$(date -d '2001-02-03 04:05:06' +%s)" ] && ok ||
  bad "unchanged files were rewritten"
grep -q -x 'stamp.bmp: 3 x 2 pixels, 4 words; stamp.c unchanged, stamp.h unchanged, stamp.png unchanged' verbose.txt &&
  ok || bad "verbose, unchanged: '$(cat verbose.txt)'"
ls -A | grep -q -E '^stamp\.[^.]+\.' && bad "unchanged: left a temporary file" || ok
cp "$data/noise128.bmp" stamp.bmp
"$convert" -v -H stamp.bmp 2>verbose.txt
[ "$(stat -c %Y stamp.c)" != "$(date -d '2001-02-03 04:05:06' +%s)" ] && [ "$(stat -c %Y stamp.h)" != "$(date -d '2001-02-03 04:05:06' +%s)" ] &&
  "$check" stamp.c >/dev/null && ok || bad "changed files were not rewritten"
grep -q -x "stamp.bmp: 128 x 128 pixels, [0-9]* words; stamp.c $(stat -c %s stamp.c) bytes written, stamp.h $(stat -c %s stamp.h) bytes written" verbose.txt &&
  ok || bad "verbose, written: '$(cat verbose.txt)'"
# Same length, other bytes: still rewritten.
sed 's/0x1F/0x1E/' "$data/golden/pic3x2.c" >same_size.c && touch -d '2001-02-03' same_size.c
"$convert" -n pic -o same_size.c pic3x2.bmp && cmp -s same_size.c "$data/golden/pic3x2.c" && ok || bad "same size, other bytes"

printf 'more' | cat "$data/golden/pic3x2.c" - >longer.c
"$convert" -n pic -o longer.c pic3x2.bmp && cmp -s longer.c "$data/golden/pic3x2.c" && ok || bad "old file longer"

# --- the header: C and C++ units use the array the .c defines, with its size
"$convert" -H -n title -o title.c sub/noise128.bmp || bad "header: conversion"
cat >use.c <<'C'
#include "title.h"
typedef char size_is_right[sizeof(title) / sizeof(title[0]) == TITLE_WORDS ? 1 : -1];
int main(void) { return TITLE_WIDTH == 128 && TITLE_HEIGHT == 128 && title[TITLE_WORDS - 1] != 0x8000 ? 0 : 1; }
C
cp use.c use.cpp
link_with() {  # link_with WHAT COMPILER UNIT COMPILER_FOR_THE_C_FILE...
  local what=$1 cc=$2 unit=$3
  shift 3
  "$@" -c -Wall -Werror -I"$here" title.c -o title.o && "$cc" -Wall -Werror -I. "$unit" title.o -o use &&
    ./use && ok || bad "header: $what"
}
link_with "C unit, C array" gcc use.c gcc -x c
link_with "C++ unit, C array" g++ use.cpp gcc -x c
link_with "C++ unit, array compiled as C++ after the header" g++ use.cpp g++ -x c++ -include title.h
# The C array must agree with the header's size when both are seen.
gcc -fsyntax-only -Wall -Werror -I"$here" -include title.h title.c && ok || bad "header: the .c sees it"
if command -v arm-none-eabi-gcc >/dev/null; then
  for unit in use.c use.cpp; do
    arm-none-eabi-gcc -mthumb -O2 -c -I"$here" title.c -o arm_title.o &&
      arm-none-eabi-gcc -mthumb -O2 -Wall -Werror -I. -c "$unit" -o arm_use.o &&
      arm-none-eabi-gcc -nostdlib -Wl,--entry=main arm_use.o arm_title.o -o arm_use.elf && ok ||
      bad "header: $unit with arm-none-eabi-gcc"
  done
else
  skip "header: no arm-none-eabi-gcc"
fi

# --- the preview, and the way back from an array file to a picture
"$convert" --preview noise.png -o noise.c -n noise sub/noise128.bmp &&
  "$convert" --decode noise.c --width 128 -o decoded.png && cmp -s noise.png decoded.png && ok || bad "preview = decode"
"$convert" --decode noise.c --width 128 && cmp -s noise.png noise.png && [ -f noise.png ] && ok || bad "decode default output"
expect "decode, width not dividing" 1 "noise.c: holds 16384 pixels, not a whole number of rows of 100" -- --decode noise.c --width 100 -o x.png
for w in 0 32769 12x; do
  expect "decode, width $w" 2 "--width: $w is not a whole number from 1 to 32768" -- --decode noise.c --width $w
done
"$convert" --decode noise.c --width 1 -o tall.png && [ -f tall.png ] && ok || bad "decode, width 1"
cp noise.c noise_kept.c
expect "decode over its own array" 2 "./noise.c: is the array file" -- --decode noise.c --width 128 -o ./noise.c
cmp -s noise.c noise_kept.c && ok || bad "decode over its own array: the array changed"
# A picture that the PNG encoder refuses (over a million rows) is a failure,
# and the old PNG stays.
{
  printf '#include <gba.h>\r\nconst u16 tall[]= {\r\n'
  for i in $(seq 39); do printf '0xFFFF,0x1F,'; done
  printf '0xFFFF,0x1F\r\n    };\r\n'
} >tall.c
printf 'old' >tall.png
expect "decode, too tall for a PNG" 1 "tall.png: cannot write it as a PNG: Image height exceeds user limit" -- --decode tall.c --width 1 -o tall.png -v
[ "$(cat tall.png)" = old ] && ok || bad "decode, too tall for a PNG: the old PNG changed"
# What is plainly no array is refused before it is read whole, /dev/zero too.
expect "decode /dev/zero" 1 "/dev/zero: line 1 has no CRLF line end" -- --decode /dev/zero --width 4 -o x.png
expect "decode with --background" 2 "--background: not with --decode" -- --decode noise.c --width 128 --background 000000 -o x.png
# Standard input and output: the array from a pipe, the PNG to stdout, -v on stderr.
cat noise.c | "$convert" --decode - --width 128 -v >piped.png 2>verbose.txt && cmp -s piped.png noise.png &&
  grep -q -x -e "-: 128 x 128 pixels; - $(stat -c %s noise.png) bytes written" verbose.txt && ok ||
  bad "decode from stdin to stdout: '$(cat verbose.txt)'"
for out in /dev/stdout -; do
  "$convert" --decode noise.c --width 128 -v -o $out >devout.png 2>verbose.txt && cmp -s devout.png noise.png && [ ! -e ./-.png ] &&
    ok || bad "decode -o $out"
done
# Out of memory is a failure with its cause, not a crash (prlimit: not under a
# sanitizer, which needs far more address space).
if prlimit --as=$((512 << 20)) "$convert" --version >/dev/null 2>&1; then
  "$make_picture" big-array big.c  # 1 GiB decoded
  prlimit --as=$((512 << 20)) "$convert" --decode big.c --width 32767 -o big.png 2>err.txt
  status=$?
  [ $status = 1 ] && [ "$(cat err.txt)" = "pixpack-convert: big.c: not enough memory" ] && [ ! -e big.png ] && ok ||
    bad "decode, no memory: status $status, '$(cat err.txt)'"
else
  skip "prlimit --as: not under a sanitizer"
fi
expect "decode, no width" 2 "--decode: needs --width W" -- --decode noise.c
expect "decode, an input too" 2 "--decode takes no INPUT" -- --decode noise.c --width 4 pic3x2.bmp
expect "decode, not an array" 1 "precious: line 1 is not" -- --decode precious --width 4 -o x.png
[ ! -e x.png ] && ok || bad "failed decode wrote its output"

# --min-run 2 is the file of today, byte for byte; 4 writes the runs of 2 and 3
# of a photograph as colour words: more words, the same pixels, and the header
# and -v count them.
coffee=$here/../../samples/coffee.png
"$convert" -o mr.c -n coffee "$coffee" && "$convert" --min-run 2 -o mr2.c -n coffee "$coffee" &&
  cmp -s mr.c mr2.c && ok || bad "--min-run 2 is the default"
"$convert" --min-run 4 -H -v --preview mr4.png -o mr4.c -n coffee "$coffee" 2>v4.txt &&
  "$convert" --decode mr4.c --width 240 -o mr4d.png && cmp -s mr4.png mr4d.png && ok || bad "--min-run 4: decode = preview"
grep -q -F 'coffee.png: 240 x 160 pixels, 33425 words;' v4.txt && grep -q -F '#define COFFEE_WORDS 33425' mr4.h &&
  [ "$(tr -d '\r\n' <mr4.c | grep -o '0x[0-9A-F]*' | wc -l)" = 33425 ] && ok || bad "--min-run 4: words in -v and the header"
grep -q -E '0x800[23],' mr4.c && bad "--min-run 4 wrote a run of 2 or 3" || ok

# --fit and --fill convert the scaled picture: its size in -v and the header.
"$convert" --fit 240x160 -H -v -o fit.c -n noise sub/noise128.bmp 2>v.txt &&
  grep -q -F 'noise128.bmp: 240 x 160 pixels,' v.txt && grep -q -F '#define NOISE_WIDTH 240' fit.h &&
  grep -q -F '#define NOISE_HEIGHT 160' fit.h && ok || bad "--fit: the size in -v and the header"
# --dither: the preview is what the array holds, and on the photographs the
# file grows by at most 10%.
chelsea=$here/../../samples/chelsea.png
"$convert" --dither --preview d.png -o d.c -n coffee "$coffee" && "$convert" --decode d.c --width 240 -o dd.png &&
  cmp -s d.png dd.png && ! cmp -s d.png mr4.png && ok || bad "--dither: decode = preview"
for photo in "$coffee" "$chelsea"; do
  plain=$("$convert" -o - "$photo" | wc -c) dithered=$("$convert" --dither -o - "$photo" | wc -c)
  [ "$dithered" -le $((plain * 110 / 100)) ] && ok || bad "--dither: $photo grew from $plain to $dithered bytes"
done
# The options together, on many INPUTs: each file as if converted alone.
cp "$coffee" "$chelsea" . && mkdir -p many alone
together=(--fill 240x160 --dither --min-run 4 -H)
"$convert" "${together[@]}" -d many pic3x2.bmp sub/noise128.bmp coffee.png chelsea.png one.jpeg && ok ||
  bad "--fill --dither --min-run on many INPUTs"
for input in pic3x2.bmp sub/noise128.bmp coffee.png chelsea.png one.jpeg; do
  stem=$(basename "${input%.*}")
  "$convert" "${together[@]}" -d alone "$input" && cmp -s "many/$stem.c" "alone/$stem.c" &&
    grep -q -F "_WIDTH 240" "many/$stem.h" && grep -q -F "_HEIGHT 160" "many/$stem.h" &&
    ! grep -q -E '0x800[23],' "many/$stem.c" && "$convert" --decode "many/$stem.c" --width 240 -o many.png &&
    ok || bad "$input among many INPUTs"
done

# --- the public bitmap suite: every file converts into a well-formed file, or
# is refused with one line that names it; valid ones must convert.
converted=0 refused=0
for f in "$data"/bmpsuite/{g,q,b}/*.bmp; do
  rm -f suite.c
  "$convert" -o suite.c -n pic "$f" 2>err.txt
  status=$?
  case $status in
    0)
      if "$check" suite.c >/dev/null; then converted=$((converted + 1)); ok
      else bad "$f: malformed output"; fi ;;
    1)
      if [[ $f == */g/* ]]; then bad "$f: refused a valid bitmap: $(cat err.txt)"
      elif [ "$(wc -l <err.txt)" -eq 1 ] && grep -q -F "pixpack-convert: $f: " err.txt && [ ! -e suite.c ]; then
        refused=$((refused + 1)); ok
      else bad "$f: refusal was '$(cat err.txt)'"; fi ;;
    *) bad "$f: exit status $status" ;;
  esac
done
echo "bitmap suite: $converted converted, $refused refused"

if [ "$(id -u)" -ne 0 ]; then
  skip "full disk and permission denied need root (a private mount, another user)"
else
  # A disk too small for the output: the write fails part way.
  if unshare -m true 2>/dev/null; then
    cp "$data/noise128.bmp" .
    mkdir full
    unshare -m bash -c '
      mount -t tmpfs -o size=64k pixpack-full "$1/full" || exit 99
      cp "$1/precious" "$1/full/old.c"
      "$2" -o "$1/full/old.c" "$1/noise128.bmp" 2>"$1/err.txt"
      echo $? >"$1/status"
      cmp -s "$1/full/old.c" "$1/precious" && [ "$(ls -A "$1/full")" = old.c ] && echo kept >"$1/kept"
    ' _ "$work" "$convert" < /dev/null
    if [ "$(cat status 2>/dev/null)" = 1 ] && grep -q "full/old.c: cannot write: No space left on device" err.txt &&
      [ -f kept ]; then ok; else bad "full disk: status $(cat status 2>/dev/null), '$(cat err.txt)'"; fi
  else
    skip "full disk: no private mount namespace here"
  fi

  # A read-only file system: the system's cause, not Qt's.
  if unshare -m true 2>/dev/null; then
    mkdir -p ro
    unshare -m bash -c '
      mount -t tmpfs pixpack-ro "$1/ro" || exit 99
      cp "$1/precious" "$1/ro/old.c" && mount -o remount,ro "$1/ro" || exit 99
      "$2" -o "$1/ro/old.c" "$1/pic3x2.bmp" 2>"$1/err.txt"
      echo $? >"$1/status"
      "$2" -o "$1/ro/new.c" "$1/pic3x2.bmp" 2>>"$1/err.txt"
      echo $? >>"$1/status"
    ' _ "$work" "$convert" </dev/null
    if [ "$(cat status | tr '\n' ' ')" = "1 1 " ] && [ "$(grep -c ': cannot create: Read-only file system$' err.txt)" = 2 ]; then ok
    else bad "read-only file system: status $(cat status), '$(cat err.txt)'"; fi
  fi

  # A folder the user may not write to.
  if command -v setpriv >/dev/null; then
    shared=$(mktemp -d)
    chmod 755 "$shared"
    cp "$convert" "$data/pic3x2.bmp" "$shared/"
    # The old file may be written, the folder (where the new one is made) not.
    mkdir "$shared/locked" && cp precious "$shared/locked/old.c" && chmod 755 "$shared/locked" &&
      chmod 666 "$shared/locked/old.c"
    setpriv --reuid=65534 --regid=65534 --clear-groups \
      "$shared/$(basename "$convert")" -o "$shared/locked/old.c" "$shared/pic3x2.bmp" 2>err.txt
    status=$?
    if [ $status = 1 ] && grep -q -E "locked/old.c: cannot create: .*(ermission denied|not writable)" err.txt &&
      cmp -s "$shared/locked/old.c" precious && [ "$(ls -A "$shared/locked")" = old.c ]; then ok
    else bad "permission denied: status $status, '$(cat err.txt)'"; fi
    # A picture the user may not read.
    cp "$data/pic3x2.bmp" "$shared/secret.bmp" && chmod 600 "$shared/secret.bmp"
    setpriv --reuid=65534 --regid=65534 --clear-groups \
      "$shared/$(basename "$convert")" -o "$shared/locked/old.c" "$shared/secret.bmp" 2>err.txt
    status=$?
    if [ $status = 1 ] && [ "$(wc -l <err.txt)" = 1 ] &&
      grep -q -F "secret.bmp: cannot open: Permission denied" err.txt; then ok
    else bad "unreadable input: status $status, '$(cat err.txt)'"; fi
    rm -rf "$shared"
  else
    skip "permission denied: no setpriv"
  fi
fi

echo "cli: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
