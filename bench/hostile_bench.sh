#!/usr/bin/env bash
# Peak memory and wall time of pixpack-convert on small hostile files: a PNG
# of 200 zTXt chunks that decompress to 7 MiB each (1.4 MB on disk), half of
# it, a JPEG of 20 MB of comments, a PNG header claiming 12000 x 12000 pixels of
# 16 bits a channel; beside them a plain 100 x 150 PNG. Then --decode of an
# array of 90 KB claiming 32767 x 8192 pixels (1 GiB as 32-bit pixels), the
# peak to compare with that size, and of /dev/zero.
# usage: bench/hostile_bench.sh [BUILD_DIR]   (a build with BUILD_TESTING=ON)
set -euo pipefail
build=$(realpath "${1:-build}")
convert=$build/cli/pixpack-convert
make_picture=$build/tests/make_picture
for tool in "$convert" "$make_picture"; do
  [ -x "$tool" ] || { echo "build first, with tests: no $tool" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian package time)" >&2; exit 1; }

. "$(dirname "$(realpath "$0")")/timing.sh"
enter_scratch pixpack-hostile

"$make_picture" png plain.png
"$make_picture" text-bomb text-bomb.png
"$make_picture" half-text-bomb half-text-bomb.png
"$make_picture" jpeg plain.jpeg
"$make_picture" deep-claim deep-claim.png
{
  head -c 2 plain.jpeg
  for _ in $(seq 320); do printf '\xff\xfe\xff\xff'; head -c 65533 /dev/zero | tr '\0' c; done
  tail -c +3 plain.jpeg
} >comments.jpeg

printf '%-22s %11s %9s %7s  %s\n' file "on disk" "peak" "time" "result"
for f in plain.png text-bomb.png half-text-bomb.png plain.jpeg comments.jpeg deep-claim.png; do
  /usr/bin/time -f '%M %e' -o m.txt "$convert" -o out.c "$f" 2>err.txt && result=converted ||
    result="refused: $(sed 's/^pixpack-convert: [^:]*: //' err.txt)"
  read -r kb seconds < <(tail -n 1 m.txt)
  printf '%-22s %8s kB %5s MiB %5s s  %s\n' "$f" "$(($(stat -c %s "$f") / 1000))" "$((kb / 1024))" \
    "$seconds" "$result"
done

"$make_picture" big-array claim1g.c
for f in claim1g.c /dev/zero; do
  /usr/bin/time -f '%M %e' -o m.txt "$convert" --decode "$f" --width 32767 -o out.png 2>err.txt &&
    result="decoded, $(($(stat -c %s out.png) / 1000)) kB of PNG" ||
    result="refused: $(sed 's/^pixpack-convert: [^:]*: //' err.txt)"
  read -r kb seconds < <(tail -n 1 m.txt)
  printf '%-22s %8s kB %5s MiB %5s s  %s\n' "--decode $(basename "$f")" "$(($(stat -c %s "$f") / 1000))" \
    "$((kb / 1024))" "$seconds" "$result"
done
