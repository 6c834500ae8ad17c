#!/usr/bin/env bash
# The README's two tables of the decoder, in Markdown, from gba_cycles.sh,
# gba_mixes.sh and gba_stream.sh run here: the tiers (IWRAM and frames at
# WAITCNT 0x4317 for one colour, noise, a photograph and the worst mix, the
# slowest picture of any of them) and the stream (one-shot cycles, the sum of
# 16 steps of 2,400 pixels and the largest, for one colour, a photograph and
# the tier's worst mix). About two minutes.
#
#   bench/gba_tables.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash bench/gba_cycles.sh "$build" >"$work/cycles"
bash bench/gba_mixes.sh "$build" >"$work/mixes"
# The slowest mix of each tier, also as a stream.
mapfile -t worst < <(awk '$1 ~ /:/ {
    for (k = 0; 2 * k + 2 <= NF; ++k) if ($(2 * k + 2) > top[k]) { top[k] = $(2 * k + 2); kind[k] = $1 }
  } END { for (k in kind) print kind[k] }' "$work/mixes" | sort -u)
bash bench/gba_stream.sh "$build" "${worst[@]}" >"$work/stream"

# commas N: 1234567 as 1,234,567
commas='function commas(n, s) { s = n ""; while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s); return s }'
awk -v names="default fast no_IWRAM" "$commas"'
  BEGIN {
    split(names, label, " ")
    files[1] = "`default/`: `pixpack_unpack.c`, `pixpack_unpack_arm.s`"
    files[2] = "`fast/`: `pixpack_unpack.c`, `pixpack_unpack_fast.s`"
    files[3] = "`plain/`: `pixpack_unpack.c`, its header defining `PIXPACK_NO_ASM` and `PIXPACK_NO_IWRAM`"
    photo["photo"] = photo["coffee"] = photo["chelsea"] = 1
  }
  FNR == 1 { next }
  $1 == "IWRAM" { for (k = 1; k <= 3; ++k) iwram[k] = $(k + 2); next }
  $1 == "ROM" { for (k = 1; k <= 3; ++k) rom[k] = $(k + 2); next }
  {
    for (k = 1; k <= 3; ++k) {
      c = $(2 * k); f = $(2 * k + 1)
      if ($1 == "one_colour") one[k] = f
      if ($1 == "noise") noise[k] = f
      if ($1 in photo) {
        if (!(k in plo) || c < plo[k]) { plo[k] = c; plo_f[k] = f }
        if (c > phi[k]) { phi[k] = c; phi_f[k] = f }
      }
      if (c > worst[k]) { worst[k] = c; worst_f[k] = f }
    }
  }
  END {
    print "| tier | files to add | IWRAM | ROM | one colour | noise | a photograph | worst mix |"
    print "|---|---|---|---|---|---|---|---|"
    for (k = 1; k <= 3; ++k) {
      range = plo_f[k] == phi_f[k] ? plo_f[k] : plo_f[k] "-" phi_f[k]
      bytes = iwram[k] ? commas(iwram[k]) " B" : "0"
      t = label[k]; sub("_", " ", t)
      printf "| %s | %s | %s | %s B | %s | %s | %s | %s |\n", t, files[k], bytes, commas(rom[k]), one[k], noise[k], range, worst_f[k]
    }
  }' "$work/cycles" "$work/mixes"
echo
awk "$commas"'
  BEGIN { label["arm"] = "default"; label["fast"] = "fast"; label["plain"] = "no IWRAM" }
  $1 in label && $3 ~ /^[0-9]+$/ {
    i = $6 == "over" ? 7 : 6  # the largest step, after the mark of the sum
    row[$1, $2] = commas($3) " | " commas($4) " | " commas($i)
    if ($3 > top[$1]) { top[$1] = $3; worst[$1] = $2 }
    order[$1] = order[$1] ? order[$1] : ++tiers; tier[order[$1]] = $1
  }
  END {
    print "| tier | picture | one-shot | 16 steps | largest step |"
    print "|---|---|---|---|---|"
    for (k = 1; k <= tiers; ++k) {
      t = tier[k]
      printf "| %s | one colour | %s |\n", label[t], row[t, "one_colour"]
      printf "| %s | coffee | %s |\n", label[t], row[t, "coffee"]
      printf "| %s | worst mix (%s) | %s |\n", label[t], worst[t], row[t, worst[t]]
    }
  }' "$work/stream"
