#!/usr/bin/env bash
# The IWRAM a tier of the decoder may take: the .iwram sections of its
# objects, as arm-none-eabi-size -A counts them, against the tier's budget.
# usage: iwram_budget.sh SIZE_TOOL BUDGET OBJECT...
set -euo pipefail
size_tool=$1 budget=$2
shift 2
bytes=$("$size_tool" -A "$@" | awk '$1 ~ /^\.iwram/ {n += $2} END {print n + 0}')
if [ "$bytes" -gt "$budget" ]; then
  echo "FAIL: $bytes bytes of IWRAM, over the budget of $budget: $*"
  exit 1
fi
echo "$bytes bytes of IWRAM, within $budget"
