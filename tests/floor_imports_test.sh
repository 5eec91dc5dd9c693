#!/usr/bin/env bash
# The floor of the module's load imports what the module imports: the empty library that the
# cold start is measured against names the same shared libraries (on Windows, the same DLLs),
# so that loading it maps and binds them as loading the module does.
#   floor_imports_test.sh MODULE EMPTY_LIBRARY
set -u
imports() {
  objdump -p "$1" | awk '$1 == "NEEDED" {print $2} /DLL Name:/ {print tolower($3)}' | sort -u
}
module=$(imports "$1")
empty=$(imports "$2")
[ -n "$module" ] || { echo "FAIL: no import read from $1"; exit 1; }
if [ "$module" != "$empty" ]; then
  echo "FAIL: the module and the empty library import different libraries (< module, > empty library):"
  diff <(echo "$module") <(echo "$empty")
  exit 1
fi
echo "ok: both import" $module
