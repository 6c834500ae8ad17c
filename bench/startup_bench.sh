#!/usr/bin/env bash
# What a call of pixpack-convert costs on a 1 x 1 PNG, which is nearly all
# start-up: one call, and 100 calls one after another as a makefile of 100
# pictures makes them. Beside it, in the same run, an empty program linked to
# Qt's GUI library (bench/empty_qt), which is what any such program pays.
# Prints medians (hyperfine), peak memory (GNU time) and the ratios.
# usage: bench/startup_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-40}
convert=$build/cli/pixpack-convert
empty=$build/bench/empty_qt
make_picture=$build/tests/make_picture
for tool in "$convert" "$empty" "$make_picture"; do
  [ -x "$tool" ] || { echo "build first, with tests: no $tool" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "needs hyperfine (Debian package hyperfine)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 1; }

. "$(dirname "$(realpath "$0")")/timing.sh"
enter_scratch pixpack-startup

"$make_picture" one-pixel one.png
mkdir hundred
for i in $(seq -w 1 100); do cp one.png "hundred/p$i.png"; done

# median_ms CSV ROW: the median of hyperfine's row ROW (1 = the first command), in ms
median_ms() { awk -F, -v row="$2" 'NR == row + 1 { printf "%.2f", $4 * 1000 }' "$1"; }
# peak_kib COMMAND...: the most resident memory of 5 runs, in KiB
peak_kib() {
  local most=0 kib
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f %M -o peak.txt "$@" >/dev/null
    kib=$(tail -n 1 peak.txt)
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}
ratio() { echo "scale=2; $1 / $2" | bc; }
mib() { echo "scale=1; $1 / 1024" | bc; }

for f in hundred/*.png; do "$convert" "$f"; done
[ "$(ls hundred/*.c | wc -l)" = 100 ] || { echo "100 calls did not write 100 files" >&2; exit 1; }

hyperfine -N --style none --warmup 5 --runs "$runs" --export-csv one.csv \
  --prepare 'rm -f one.c' -n convert "$convert -o one.c one.png" -n empty "$empty" >/dev/null
hundred_runs=$(((runs + 9) / 10))
hyperfine --style none --warmup 1 --runs "$hundred_runs" --export-csv hundred.csv \
  --prepare 'rm -f hundred/*.c' \
  -n convert "for f in hundred/*.png; do '$convert' \"\$f\"; done" \
  -n empty "for f in hundred/*.png; do '$empty'; done" >/dev/null

one=$(median_ms one.csv 1) bare=$(median_ms one.csv 2)
many=$(median_ms hundred.csv 1) bare_many=$(median_ms hundred.csv 2)
peak=$(peak_kib "$convert" -o one.c one.png) bare_peak=$(peak_kib "$empty")

echo "a 1 x 1 PNG; medians of $runs runs (100 calls: of $hundred_runs), peaks the most of 5"
printf '%-34s %9s %9s %9s\n' "" "one call" "100 calls" "peak"
printf '%-34s %6s ms %6s ms %5s MiB\n' "pixpack-convert" "$one" "$many" "$(mib "$peak")"
printf '%-34s %6s ms %6s ms %5s MiB\n' "empty program linked to Qt's GUI" "$bare" "$bare_many" \
  "$(mib "$bare_peak")"
printf '%-34s %8sx %8sx %8sx\n' "pixpack-convert / the empty one" "$(ratio "$one" "$bare")" \
  "$(ratio "$many" "$bare_many")" "$(ratio "$peak" "$bare_peak")"
echo "goal: at most 5 ms and 14 MiB a call, where the empty program took 5 ms and 13.7 MiB" \
  "(1.00x and 1.02x of it)"
