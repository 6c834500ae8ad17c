#!/usr/bin/env bash
# Runs one fuzz target for a bounded time over its committed seeds, keeping
# what it finds in a scratch corpus. A crash fails the run and leaves the input
# beside the binary (crash-*), ready to become a regression test.
# usage: run_fuzzer.sh FUZZER SECONDS SEED_DIR [MORE_SEED_DIRS...]
set -euo pipefail
fuzzer=$1 seconds=$2
shift 2
scratch=$(dirname "$fuzzer")/corpus-$(basename "$fuzzer")
mkdir -p "$scratch"
# A folder of its own for the target's scratch files, which must all be gone after.
tmp=$(mktemp -d)
export TMPDIR=$tmp
log=$scratch.log
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$(dirname "$fuzzer")/" "$scratch" "$@" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
else
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|INFO: Seed)' "$log" || true
fi
left=$(ls -A "$tmp")
rm -rf "$tmp"
if [ -n "$left" ]; then
  echo "left in the temporary folder: $left"
  status=1
fi
exit "$status"
