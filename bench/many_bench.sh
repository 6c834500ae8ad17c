#!/usr/bin/env bash
# Times 100 pictures of 240x160 converted in one pixpack-convert call against
# the same 100 pictures in 100 calls, in the same run. Prints medians.
# usage: bench/many_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
convert=$build/cli/pixpack-convert
[ -x "$convert" ] || { echo "build first: no $convert" >&2; exit 1; }

. "$(dirname "$(realpath "$0")")/timing.sh"
enter_scratch pixpack-many

mkdir in one each
for i in $(seq -w 1 100); do noise_bmp 240 160 "in/pic$i.bmp"; done

# Each run starts from empty folders, so every file is written.
ones=() eaches=()
for _ in $(seq "$runs"); do
  rm -f one/* each/*
  ones+=("$(hires "$convert" -H -d one in/*.bmp)")
  eaches+=("$(hires sh -c 'for f in in/*.bmp; do "$1" -H -d each "$f"; done' _ "$convert")")
done
diff -r one each >/dev/null || { echo "one call and 100 calls wrote different files" >&2; exit 1; }
o=$(median "${ones[@]}") e=$(median "${eaches[@]}")
echo "100 pictures of 240x160 noise, each to .c and .h, $runs runs, medians"
echo "one call      ${o} s   (goal < 0.15 s)"
echo "100 calls     ${e} s   one call is $(echo "scale=1; $e / $o" | bc)x faster (goal >= 5x)"
