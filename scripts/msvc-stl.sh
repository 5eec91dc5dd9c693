#!/usr/bin/env bash
# Prints the folder of Microsoft's C++ standard library (the public microsoft/STL at commit
# cf1313c39, the last whose headers take clang 16: stl/inc, stl/src, LICENSE.txt, NOTICE.txt),
# which the Microsoft-ABI builds compile against. It is never part of this repository:
#   QRN_MSVC_STL            when set;
#   ../shared/msvc-stl      beside the checkout;
#   ../shared/msvc-stl      beside the repository this checkout was cloned from (a local clone).
# Exit status 1, with what to do, when none holds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
is_stl() { [ -f "$1/stl/inc/yvals_core.h" ] && [ -d "$1/stl/src" ] && [ -f "$1/LICENSE.txt" ]; }
candidates=()
if [ -n "${QRN_MSVC_STL:-}" ]; then
  candidates=("$QRN_MSVC_STL")
else
  candidates+=("$root/../shared/msvc-stl")
  origin=$(git -C "$root" config --get remote.origin.url 2>/dev/null || true)
  case $origin in
    file://*) origin=${origin#file://} ;;
  esac
  if [ -n "$origin" ] && [ -d "$origin" ]; then
    candidates+=("$(cd "$origin" && pwd)/../shared/msvc-stl")
  fi
fi
for c in "${candidates[@]}"; do
  if is_stl "$c"; then
    (cd "$c" && pwd)
    exit 0
  fi
done
{
  echo "Microsoft's C++ standard library was not found (looked in: ${candidates[*]})."
  echo "Set QRN_MSVC_STL to a checkout of the public microsoft/STL at commit cf1313c39"
  echo "(git clone https://github.com/microsoft/STL && git -C STL checkout cf1313c39), or put one at ../shared/msvc-stl."
} >&2
exit 1
