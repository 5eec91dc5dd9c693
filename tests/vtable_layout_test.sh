#!/usr/bin/env bash
# The tables of virtual operations and the records that modules share, as compilers lay them
# out: dumps of tests/layout/SharedClasses.cpp by clang 16 for Windows in Microsoft's C++ ABI on
# x86 (the game client's process) and x86-64 (compile only, with Microsoft's standard library's
# headers, the runtime stand-ins of platform/msvc and Wine's C runtime headers) and for Linux, and
# by GCC; the tables are checked slot by slot, the records field by field.
#   vtable_layout_test.sh tables|records CHECKER SOURCE_DIR MSVC_STL
# Without Microsoft's standard library (MSVC_STL empty) the test is skipped (status 77).
set -euo pipefail
what=$1
checker=$2
src=$3
stl=${4:-}
if [ -z "$stl" ] || [ ! -f "$stl/stl/inc/yvals_core.h" ]; then
  echo "Microsoft's standard library was not found (scripts/msvc-stl.sh says where it is looked for): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/boost-only" "$work/gcc"
ln -s /usr/include/boost "$work/boost-only/boost"  # Boost's headers without the Linux C headers
include=(-I"$src" -I"$src/zorcore/include" -I"$src/DailyActivity/include")
source=$src/tests/layout/SharedClasses.cpp
dump=-fdump-vtable-layouts
[ "$what" = records ] && dump=-fdump-record-layouts

msvc=$src/platform/msvc
for arch in i686 x86_64; do
  clang++-16 --target=$arch-pc-windows-msvc -std=c++17 -nostdinc -nostdinc++ \
    -isystem "$stl/stl/inc" -isystem "$msvc/vcruntime" -isystem "$msvc/crt" \
    -isystem "$(clang-16 -print-resource-dir)/include" -isystem /usr/include/wine/wine/msvcrt \
    -isystem /usr/include/wine/wine/windows -isystem "$work/boost-only" \
    -fms-compatibility -fms-extensions -fexceptions -fcxx-exceptions -D_UCRT -D_MT -D_DLL -DWINE_UNICODE_NATIVE \
    -DNOMINMAX -DWIN32_LEAN_AND_MEAN -Wno-unused-command-line-argument \
    "${include[@]}" -c "$source" -o "$work/msvc-$arch.obj" -Xclang $dump > "$work/msvc-$arch.dump"
done
if [ "$what" = records ]; then
  "$checker" "$work/msvc-i686.dump" "$work/msvc-x86_64.dump"
  exit
fi
clang++-16 -std=c++17 "${include[@]}" -c "$source" -o "$work/itanium.o" -Xclang -fdump-vtable-layouts > "$work/itanium.dump"
g++ -std=c++17 "${include[@]}" -c "$source" -o "$work/gcc/SharedClasses.o" -fdump-lang-class -dumpdir "$work/gcc/"
"$checker" "$work/msvc-i686.dump" "$work/msvc-x86_64.dump" "$work/itanium.dump" "$(ls "$work"/gcc/*.class)"
