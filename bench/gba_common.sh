# shellcheck shell=bash disable=SC2034,SC2154  # sourced: $build is the caller's, the rest is for it
# Shared by the GBA benchmarks, sourced from the top of the checkout with
# $build set: the decoder's tiers, their objects and IWRAM, and test ROMs.
# Emulated cycle counts are exact and repeatable; one frame is 280,896.

gba=$build/tests/gba
frame=280896
# The flags, the tiers (the default first), the step of a stream and the
# 240 x 160 pictures (built by tests/gba/CMakeLists.txt), from the list it reads.
flags=() tiers=() pictures=() step=
while read -r key rest; do
  read -ra words <<<"$rest"
  case $key in
    flags) flags=("${words[@]}") ;;
    step) step=${words[0]} ;;
    tier) tiers+=("${words[0]}") ;;
    picture) pictures+=("${words[0]}") ;;
  esac
done < <(grep '^[a-z]' tests/gba/tiers.txt)

# tier_objects TIER: the objects of the files a game adds for that tier
tier_objects() {
  case $1 in
    plain) echo "$gba/plain/pixpack_unpack.o" ;;
    *) echo "$gba/$1/pixpack_unpack.o $gba/$1/pixpack_unpack_$1.o" ;;
  esac
}

# iwram_bytes TIER: the bytes of its objects' .iwram sections
iwram_bytes() {
  # shellcheck disable=SC2046
  arm-none-eabi-size -A $(tier_objects "$1") | awk '$1 ~ /^\.iwram/ {n += $2} END {print n + 0}'
}

# rom_bytes TIER: the bytes its objects take in the cartridge: code and data,
# the IWRAM code's copy included
rom_bytes() {
  # shellcheck disable=SC2046
  arm-none-eabi-size -A $(tier_objects "$1") |
    awk '$1 ~ /^\.(text|rodata|data|iwram)/ {n += $2} END {print n + 0}'
}

# frames CYCLES: as frames, to two places
frames() { awk -v c="$1" -v f="$frame" 'BEGIN {printf "%.2f", c / f}'; }

# tier_header FIRST: a header line, FIRST then a column of two for each tier
tier_header() {
  printf '%-18s' "$1"
  for tier in "${tiers[@]}"; do printf ' %16s' "$tier"; done
  echo
}

# iwram_line: the IWRAM bytes under each tier's columns, then the ROM bytes
iwram_line() {
  printf '%-18s' "IWRAM bytes"
  for tier in "${tiers[@]}"; do printf ' %16d' "$(iwram_bytes "$tier")"; done
  echo
  printf '%-18s' "ROM bytes"
  for tier in "${tiers[@]}"; do printf ' %16d' "$(rom_bytes "$tier")"; done
  echo
}

# picture_rom DIR TIER OUT [DEFINES...]: the test ROM for DIR/picture.c
picture_rom() {
  local dir=$1 tier=$2 out=$3
  shift 3
  # shellcheck disable=SC2046
  arm-none-eabi-gcc "${flags[@]}" "$@" -I"$dir" -Itests/gba -Igba -T gba/rom/gba.ld \
    "$gba/crt0.o" tests/gba/main.c $(tier_objects "$tier") -lgcc -o "$out.elf"
  arm-none-eabi-objcopy -O binary "$out.elf" "$out"
}

# mix_roms KIND DIR: a 240 x 160 picture of KIND (of tests/gba/test_pictures.h)
# in DIR, converted with --min-run $MIN_RUN (default 2), checked pixel for
# pixel on each tier, with DIR/TIER.gba and DIR/TIER_stream.gba, the one-shot
# and the stream ROM
mix_roms() {
  local kind=$1 dir=$2 tier
  "$gba/make_test_picture" "$kind" 240 160 "$dir/picture.bmp"
  "$build/cli/pixpack-convert" --min-run "${MIN_RUN:-2}" -o "$dir/picture.c" -n picture "$dir/picture.bmp"
  for tier in "${tiers[@]}"; do
    picture_rom "$dir" "$tier" "$dir/$tier.gba"
    picture_rom "$dir" "$tier" "$dir/${tier}_stream.gba" -DCASE_STEP="$step"
    "$gba/gba_run" "$dir/$tier.gba" --picture "$dir/picture.bmp" >/dev/null
    "$gba/gba_run" "$dir/${tier}_stream.gba" --picture "$dir/picture.bmp" >/dev/null
  done
}

