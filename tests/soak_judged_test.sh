#!/usr/bin/env bash
# The soak's verdict against runs made to leak (its test build's faults): each row must fail the
# check and name the run that did not hold flat, and only that one. The leak per event is kept in
# the events run alone and the others in the cycles run alone, so that each time one run holds
# flat beside one that does not.
set -u
soak=$1
fail() { echo "FAIL: $*"; exit 1; }
# fault|events|cycles|the verdict's line (a regular expression)|the run that held flat
rows=(
  "--fault-leak-event 64|20000|10|qrn_soak: the events: memory grew by [0-9]+ bytes \(allowed|cycles"
  "--fault-leak-cycle 4096|2000|20|qrn_soak: the cycles: memory grew by [0-9]+ bytes \(allowed|events"
  "--fault-handle-cycle|2000|20|qrn_soak: the cycles: (.*, and )?20 handle\(s\) kept \(allowed|events"
)
for row in "${rows[@]}"; do
  IFS='|' read -r fault events cycles verdict flat <<< "$row"
  # shellcheck disable=SC2086
  out=$("$soak" $fault --events "$events" --cycles "$cycles" --check 2>&1); status=$?
  [ $status -eq 1 ] || fail "$fault: status $status, not 1: $out"
  grep -Eq "$verdict" <<< "$out" || fail "$fault: no line '$verdict': $out"
  grep -q "qrn_soak: the $flat:" <<< "$out" && fail "$fault: the $flat run held flat, yet: $out"
  echo "$fault: $(grep 'qrn_soak: the' <<< "$out")"
done
exit 0
