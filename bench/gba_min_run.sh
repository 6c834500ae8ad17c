#!/usr/bin/env bash
# What --min-run N costs in ROM and saves in time: for N = 2 (the default), 3,
# 4 and 6, the words and bytes of the array and the decode at WAITCNT 0x4317
# in frames for each tier, on the two photographs of samples/, a flat picture
# (one colour), the default tier's worst mix at N 2 (runs of 1 and 4) and the
# worst mix of runs of 1 to 3; each checked pixel for pixel. Goals of the
# default tier at N 4: both photographs at most 0.75 frames for at most 4%
# more words, the mixes of runs of 1 to 3 (those of bench/gba_mixes.sh) at
# most 0.60. --markdown prints the README's table instead. About a minute.
#
#   bench/gba_min_run.sh [--markdown] [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
markdown=
if [ "${1:-}" = --markdown ]; then
  markdown=1
  shift
fi
build=${1:-build}
source bench/gba_common.sh
cmake --build "$build" --target gba_run make_test_picture pixpack-convert gba_roms >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A file of samples/ or a kind of tests/gba/test_pictures.h
# shellcheck disable=SC2054  # the commas are part of each kind
pictures=(samples/coffee.png samples/chelsea.png one_colour pick:1,4 pick:1,2,2,2,2,3)
lengths=(2 3 4 6)

# The table as rows: picture N words bytes frames-per-tier.
for source in "${pictures[@]}"; do
  case $source in
    samples/*) picture=$source name=$(basename "$source" .png) ;;
    *)
      picture=$work/picture.bmp name=$source
      "$gba/make_test_picture" "$source" 240 160 "$picture"
      ;;
  esac
  for n in "${lengths[@]}"; do
    "$build/cli/pixpack-convert" --min-run "$n" -o "$work/picture.c" -n picture "$picture"
    words=$(grep -o '0x' "$work/picture.c" | wc -l)
    printf '%s %s %s %s' "$name" "$n" "$words" $((2 * words))
    for tier in "${tiers[@]}"; do
      picture_rom "$work" "$tier" "$work/$tier.gba"
      "$gba/gba_run" "$work/$tier.gba" --picture "$picture" >/dev/null
      read -r cycles _ < <("$gba/gba_run" "$work/$tier.gba" --cycles)
      printf ' %s' "$(frames "$cycles")"
    done
    echo
  done
done >"$work/rows"

if [ -n "$markdown" ]; then
  # One block of rows a picture: its ROM bytes, then each tier's frames, a
  # column for each N.
  awk -v lengths="${lengths[*]}" '
    function commas(n, s) { s = n ""; while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s); return s }
    BEGIN {
      count = split(lengths, n, " ")
      split("default fast no_IWRAM", tier, " ")
      title["coffee"] = "coffee.png"; title["chelsea"] = "chelsea.png"; title["one_colour"] = "one colour"
      title["pick:1,4"] = "worst mix: runs of 1 and 4"
      title["pick:1,2,2,2,2,3"] = "runs of 1 to 3"
      head = "| picture | |"; rule = "|---|---|"
      for (k = 1; k <= count; ++k) { head = head " --min-run " n[k] " |"; rule = rule "---|" }
      print head; print rule
    }
    !($1 in seen) { seen[$1] = 1; order[++pictures] = $1 }
    { bytes[$1, $2] = $4; for (t = 1; t <= 3; ++t) f[$1, $2, t] = $(4 + t) }
    END {
      for (i = 1; i <= pictures; ++i) {
        p = order[i]; base = bytes[p, n[1]]
        line = "| " title[p] " | ROM bytes |"
        for (k = 1; k <= count; ++k) {
          b = bytes[p, n[k]]
          line = line " " commas(b) (k > 1 && b != base ? sprintf(" (%+.1f%%)", (b - base) * 100 / base) : "") " |"
        }
        print line
        for (t = 1; t <= 3; ++t) {
          name = tier[t]; sub("_", " ", name)
          line = "| | " name " |"
          for (k = 1; k <= count; ++k) line = line " " f[p, n[k], t] " |"
          print line
        }
      }
    }' "$work/rows"
  exit
fi
printf '%-18s %3s %7s %7s %7s' picture N words bytes "+words"
for tier in "${tiers[@]}"; do printf ' %8s' "$tier"; done
echo
awk '
  $2 == 2 { base = $3 }
  {
    printf "%-18s %3s %7d %7d %+6.1f%%", $1, $2, $3, $4, ($3 - base) * 100 / base
    for (k = 5; k <= NF; ++k) printf " %8s", $k
    print ""
  }' "$work/rows"
iwram_line
