#!/usr/bin/env bash
# A process that ends while threads hold cached network buffers writes nothing freed: the probe's
# core library checks every block it freed at the very end and ends with 3 on a changed one.
set -u
probe=$1
out=$("$probe" 2>&1)
status=$?
out=$(tr -d '\r' <<< "$out")
echo "$out"
[ $status -eq 0 ] || { echo "FAIL: status $status"; exit 1; }
grep -q "threads and this one hold cached buffers" <<< "$out" || { echo "FAIL: the probe did not run"; exit 1; }
grep -qE "^poisoned heap: [0-9]+ freed blocks unchanged$" <<< "$out" || { echo "FAIL: no check at the end"; exit 1; }
