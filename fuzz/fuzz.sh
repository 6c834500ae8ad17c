#!/usr/bin/env bash
# Runs every fuzz target for longer than the test suite does.
# usage: fuzz/fuzz.sh [SECONDS_EACH]   (default 300)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
CC=clang-14 CXX=clang++-14 cmake -S . -B build-asan -G Ninja -DPIXPACK_SANITIZE=ON -DPIXPACK_FUZZ=ON >/dev/null
cmake --build build-asan --target fuzz_reader fuzz_roundtrip fuzz_load fuzz_unpack
data=tests/data
for target in fuzz_reader fuzz_roundtrip fuzz_load fuzz_unpack; do
  case $target in
    fuzz_reader) seeds=("$data/golden") ;;
    fuzz_load) seeds=("$data/bmpsuite/g" "$data/bmpsuite/q" "$data/bmpsuite/b") ;;
    *) seeds=() ;;
  esac
  echo "== $target, $seconds s"
  bash fuzz/run_fuzzer.sh "build-asan/fuzz/$target" "$seconds" "fuzz/corpus/$target" "${seeds[@]}"
done
