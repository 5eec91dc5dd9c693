#!/usr/bin/env bash
# The share of tests in a change: lines added to tests against lines added to code, from BASE
# (a commit; default: the last commit more than 4 hours old) to the work tree.
#   scripts/test-share.sh [BASE]
# Tests: C++ sources and headers and shell tests under tests/; code: C and C++ sources and headers
# and .proto files outside tests/, fuzz/ and bench/ (scripts, lists, documents count as neither).
# Aim at a quarter to a third.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-$(git rev-list -1 --before='4 hours ago' HEAD)}
[ -n "$base" ] || base=$(git rev-list --max-parents=0 HEAD | tail -1)
# Added lines of new files not yet known to git count too.
untracked=$(git ls-files --others --exclude-standard)
{
  git diff --numstat "$base" --
  for f in $untracked; do [ -f "$f" ] && printf '%s\t0\t%s\n' "$(wc -l < "$f")" "$f"; done
} | awk '
  $1 == "-" { next }
  $3 ~ /^tests\// && $3 ~ /\.(cpp|h|sh)$/ { tests += $1; next }
  $3 ~ /\.(h|hpp|cc|cpp|c|proto)$/ && $3 !~ /^(tests|fuzz|bench)\// { code += $1 }
  END {
    printf "%d test lines for %d lines of code", tests, code
    if (code > 0) printf " (%.2f)", tests / code
    printf "\n"
  }'
echo "(since $(git log -1 --format='%h %s' "$base" | cut -c1-80))"
