#!/usr/bin/env bash
# Runs the differential test of the decoder's ARM cores (tests/gba/qemu) for
# longer than the test suite does: batches of random cases under qemu-arm,
# each batch from a fresh seed, each core in its own process, until the time
# is up. A disagreement stops that core and names the case to run again:
#   qemu-arm -cpu arm926 BUILD/tests/gba/qemu/differential_CORE SEED 1 CASE
# usage: fuzz/differential.sh [SECONDS] [BUILD_DIR]   (default 300, build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
build=${2:-build}
cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target gba_differential >/dev/null
batch=50000  # about 5 s
run_core() {  # run_core CORE: batches until the time is up; the totals
  local core=$1 start=$SECONDS end=$((SECONDS + seconds)) cases=0 seed out
  while [ "$SECONDS" -lt "$end" ]; do
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    if ! out=$(qemu-arm -cpu arm926 "$build/tests/gba/qemu/differential_$core" "$seed" "$batch" 2>&1); then
      echo "$core: $out"
      return 1
    fi
    cases=$((cases + batch))
  done
  echo "$core: $cases cases in $((SECONDS - start)) s, no disagreement"
}
status=0
pids=()
for core in arm fast lazy; do
  run_core "$core" &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit "$status"
