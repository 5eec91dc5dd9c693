#!/usr/bin/env bash
# The soak's verdict against runs made to leak (its test build's faults): each row must fail the
# check with exactly its lines, one for each run that did not hold flat. The leak per event is
# kept in the events run alone and the others in the cycles run alone, so that one run may hold
# flat beside one that does not. A single handle kept fails as many do.
set -u
soak=$1
fail() { echo "FAIL: $*"; exit 1; }
events="qrn_soak: the events: memory grew by [0-9]+ bytes \(allowed: 16 KiB, no handle\)"
cycles="qrn_soak: the cycles: memory grew by [0-9]+ bytes \(allowed: 16 KiB, no handle\)"
handles() { echo "qrn_soak: the cycles: $1 handle\(s\) kept \(allowed: 16 KiB, no handle\)"; }
# fault|events|cycles|the verdict's lines, in order (;-separated)
rows=(
  "--fault-leak-event 64|20000|10|$events"
  "--fault-leak-cycle 64|1000|500|$cycles"
  "--fault-handle-cycle|2000|1|$(handles 1)"
  "--fault-leak-event 64 --fault-handle-cycle|20000|20|$events;$(handles 20)"
)
for row in "${rows[@]}"; do
  IFS='|' read -r fault n c lines <<< "$row"
  # shellcheck disable=SC2086
  out=$(set -o pipefail; "$soak" $fault --events "$n" --cycles "$c" --check 2>&1 | tr -d '\r'); status=$?
  [ "$status" -eq 1 ] || fail "$fault: status $status, not 1: $out"
  verdict=$(grep '^qrn_soak: the ' <<< "$out")
  IFS=';' read -ra expected <<< "$lines"
  [ "$(wc -l <<< "$verdict")" -eq ${#expected[@]} ] || fail "$fault: the verdict is not ${#expected[@]} line(s): $out"
  i=0
  while read -r line; do
    grep -Eqx "${expected[$i]}" <<< "$line" || fail "$fault: '$line' is not '${expected[$i]}': $out"
    i=$((i + 1))
  done <<< "$verdict"
  echo "$fault: $verdict"
done
