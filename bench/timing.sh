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
