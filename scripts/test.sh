#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. Non-zero on any failure.
#   scripts/test.sh [linux|sanitize]    the preset's workflow (CMakePresets.json; default linux):
#                                       configure, build and test, as cmake --workflow runs it
# BUILD_DIR (another build folder) or CMAKE_ARGS (extra CMake options) run the preset's configure,
# build and test steps into that folder instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-linux}
case $preset in
  linux|sanitize) ;;
  *) echo "usage: scripts/test.sh [linux|sanitize]" >&2; exit 2 ;;
esac
"$root/scripts/setup.sh"
cd "$root"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
if [ -z "${BUILD_DIR:-}" ] && [ -z "${CMAKE_ARGS:-}" ]; then
  cmake --workflow --preset "$preset"
else
  build=${BUILD_DIR:-$root/build}
  # shellcheck disable=SC2086
  cmake --preset "$preset" -B "$build" ${CMAKE_ARGS:-}
  cmake --build "$build"
  ctest --test-dir "$build" --output-on-failure
fi
