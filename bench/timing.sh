# Shared by the benchmark scripts: a scratch folder and wall-clock timing.

# A scratch folder on a RAM disk when there is one, so that the disk's speed
# is not measured; removed on exit. Changes into it.
enter_scratch() {  # enter_scratch NAME
  local base=/dev/shm
  [ -w "$base" ] || base=${TMPDIR:-/tmp}
  work=$(mktemp -d "$base/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
}

# median SECONDS...: the middle value
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# hires COMMAND...: its wall time in seconds, to the tenth of a millisecond
hires() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null
  t1=$(date +%s%N)
  echo "scale=4; ($t1 - $t0) / 1000000000" | bc
}

# noise_bmp W H FILE: a 24-bit bitmap of random pixels (W a multiple of 4)
noise_bmp() {
  local w=$1 h=$2 data=$(($1 * $2 * 3))
  {
    printf 'BM'; le32 $((54 + data)); le32 0; le32 54
    le32 40; le32 "$w"; le32 "$h"; printf '\x01\x00\x18\x00'; le32 0; le32 $data; le32 2835; le32 2835; le32 0; le32 0
    head -c $data /dev/urandom
  } >"$3"
}
le32() {  # a little-endian 32-bit number as 4 bytes
  printf "$(printf '\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)))"
}
