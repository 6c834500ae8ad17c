#!/usr/bin/env bash
# The whole run of pixpack-convert on a 4096x4096 noise picture (BMP in, .c
# out, committed with fdatasync, into a folder where no .c was) against, in
# the same run: a durable copy of its output (dd conv=fsync), the least any
# program writing that file pays, and xxd -i over the same 32 MiB of pixel
# words. Prints medians (hyperfine), the ratios and peak memory.
# usage: bench/convert_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-10}
convert=$build/cli/pixpack-convert
[ -x "$convert" ] || { echo "build first: no $convert" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine (Debian package hyperfine)" >&2; exit 1; }
command -v xxd >/dev/null || { echo "needs xxd" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 1; }

. "$(dirname "$(realpath "$0")")/timing.sh"
enter_scratch pixpack-bench

w=4096 h=4096
noise_bmp $w $h noise.bmp
head -c $((w * h * 2)) /dev/urandom >words.bin
"$convert" -o out.c noise.bmp

hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv runs.csv \
  --prepare 'rm -f new.c copy.c words.c' \
  -n convert "$convert -o new.c noise.bmp" \
  -n dd "dd if=out.c of=copy.c bs=1M conv=fsync status=none" \
  -n xxd "xxd -i words.bin words.c" >/dev/null
seconds() { awk -F, -v row="$1" 'NR == row + 1 { printf "%.4f", $4 }' runs.csv; }
o=$(seconds 1) d=$(seconds 2) x=$(seconds 3)

rm -f new.c
/usr/bin/time -f %M -o peak.txt "$convert" -o new.c noise.bmp
mem=$(tail -n 1 peak.txt)
cmp -s new.c out.c || { echo "two runs wrote different files" >&2; exit 1; }
size=$(stat -c %s out.c)
decoded=$((w * h * 4))
budget=$((2 * decoded + 32 * 1024 * 1024))

echo "picture: ${w}x${h} noise, output $((size / 1000000)) MB, $runs runs, medians"
echo "pixpack-convert      ${o} s"
echo "dd conv=fsync        ${d} s   pixpack takes $(echo "scale=2; $o / $d" | bc)x its time (goal <= 1.5x)"
echo "xxd -i (32 MiB)      ${x} s   pixpack is $(echo "scale=1; $x / $o" | bc)x faster"
echo "peak memory          $((mem / 1024)) MiB   budget $((budget / 1048576)) MiB (twice the decoded picture + 32 MiB)"
