#!/usr/bin/env bash
# Times pixpack-convert on a 4096x4096 noise picture against two peers on the
# same machine in the same run: xxd -i over the same 32 MiB of pixel words, and
# cat copying the output file. Prints medians, ratios and peak memory.
# usage: bench/convert_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
convert=$build/cli/pixpack-convert
[ -x "$convert" ] || { echo "build first: no $convert" >&2; exit 1; }
command -v xxd >/dev/null || { echo "needs xxd" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 1; }

. "$(dirname "$(realpath "$0")")/timing.sh"
enter_scratch pixpack-bench

w=4096 h=4096
noise_bmp $w $h noise.bmp
head -c $((w * h * 2)) /dev/urandom >words.bin


ours=() xxds=() cats=() mem=0
for _ in $(seq "$runs"); do
  ours+=("$(hires "$convert" -o out.c noise.bmp)")
  /usr/bin/time -f '%M' -o m.txt "$convert" -o out.c noise.bmp
  m=$(cat m.txt); [ "$m" -gt "$mem" ] && mem=$m
  xxds+=("$(hires sh -c 'xxd -i words.bin > words.c')")
  cats+=("$(hires sh -c 'cat out.c > copy.c')")
done
o=$(median "${ours[@]}") x=$(median "${xxds[@]}") c=$(median "${cats[@]}")
size=$(stat -c %s out.c)
decoded=$((w * h * 4))
budget=$((2 * decoded + 32 * 1024 * 1024))

echo "picture: ${w}x${h} noise, output $((size / 1000000)) MB, $runs runs, medians"
echo "pixpack-convert      ${o} s"
echo "xxd -i (32 MiB)      ${x} s   pixpack is $(echo "scale=1; $x / $o" | bc)x faster (goal >= 20x)"
echo "cat of the output    ${c} s   pixpack takes $(echo "scale=1; $o / $c" | bc)x its time (goal <= 5x)"
echo "peak memory          $((mem / 1024)) MiB   budget $((budget / 1048576)) MiB (twice the decoded picture + 32 MiB)"
