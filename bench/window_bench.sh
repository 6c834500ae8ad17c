#!/usr/bin/env bash
# Times "Put" in the window on Xvfb against pixpack-convert on the same
# 2048x2048 picture, in the same run. Prints medians and the ratio (goal:
# the window at most 3x the command line), and beside them the bare pass
# (no window, no events) to show what the window itself adds.
# usage: bench/window_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
convert=$build/cli/pixpack-convert
driver=$build/bench/window_bench
for f in "$convert" "$driver"; do [ -x "$f" ] || { echo "build first: no $f" >&2; exit 1; }; done
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (Debian package xvfb)" >&2; exit 1; }

. "$(dirname "$(realpath "$0")")/timing.sh"
enter_scratch pixpack-window-bench


echo "2048x2048, $runs runs each, medians; window: click on Put to file committed,"
echo "command line: the whole process (start, decoding, pass, file)"
for kind in noise bands; do
  QT_QPA_PLATFORM=offscreen "$driver" --make $kind 2048 2048 $kind.bmp 2>/dev/null
  cli=()
  for _ in $(seq "$runs"); do cli+=("$(hires "$convert" -o cli.c -n pic $kind.bmp)"); done
  c=$(median "${cli[@]}")
  read -r w bare < <(QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        "$driver" $kind.bmp window.c "$runs" 2>/dev/null)
  [ -n "${bare:-}" ] || { echo "$kind: the window benchmark failed" >&2; exit 1; }
  cmp -s cli.c window.c || { echo "$kind: the window's file differs from pixpack-convert's" >&2; exit 1; }
  printf '%-6s window Put %6.3f s   pixpack-convert %6.3f s   ratio %.2fx (goal <= 3x)   bare pass %6.3f s (window %.2fx)\n' \
    "$kind" "$w" "$c" "$(echo "scale=4; $w / $c" | bc)" "$bare" "$(echo "scale=4; $w / $bare" | bc)"
done
