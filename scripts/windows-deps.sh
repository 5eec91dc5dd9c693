#!/usr/bin/env bash
# Builds, once, the Windows builds of the dependencies for one C++ ABI and prints the folder
# that holds them:
#   scripts/windows-deps.sh mingw   MinGW-w64's GCC (Itanium's C++ ABI, libstdc++)
#   scripts/windows-deps.sh msvc    clang-cl 16 in Microsoft's C++ ABI on x86-64: first the
#                                   target's own runtime folder (sysroot/: Microsoft's standard
#                                   library's headers, and its libraries under Microsoft's names:
#                                   msvcrt.lib with the module runtime of platform/msvc,
#                                   msvcprt.lib with the parts of the standard library every
#                                   module links statically, import libraries of the system DLLs)
#   scripts/windows-deps.sh msvc32  the same on 32-bit x86, the game client's own process
# The dependencies are Debian's own source packages of the versions the Linux build uses
# (TinyXML with Debian's patches, Lua 5.4, the protobuf runtime, GoogleTest; for Microsoft's
# ABI also Google Benchmark, and llvm-toolchain-16 for the compiler's built-ins), fetched through
# a private sources list that leaves the machine's apt configuration alone. Microsoft's standard
# library comes from QRN_MSVC_STL (see scripts/msvc-stl.sh). The result lives in a cache outside
# the checkout (QRN_WINDOWS_CACHE, default ~/.cache/qrn-windows), keyed by those versions, the
# compiler's and the recipe's (for msvc also the runtime's sources and the standard library's),
# so a second run builds nothing. Expects the packages scripts/windows.sh installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
abi=${1:?usage: windows-deps.sh mingw|msvc|msvc32}
cache=${QRN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qrn-windows}
jobs=$(nproc)
stage() { echo "== windows ($abi): $*" >&2; }

source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
declare -A version=(
  [tinyxml]=$(source_version libtinyxml-dev)
  [lua5.4]=$(source_version liblua5.4-dev)
  [protobuf]=$(source_version libprotobuf-dev)
  [googletest]=$(source_version libgtest-dev)
)
names=(tinyxml lua5.4 protobuf googletest)
case $abi in
  mingw)
    compiler="gcc $(x86_64-w64-mingw32-g++-posix -dumpfullversion)"
    recipe=3
    toolchain_file=$root/cmake/mingw-w64-x86_64.cmake
    prefix=$cache/deps-mingw
    ;;
  msvc|msvc32)
    version[llvm-toolchain-16]=$(source_version clang-16)
    version[benchmark]=$(source_version libbenchmark-dev)
    names+=(benchmark llvm-toolchain-16)
    if [ "$abi" = msvc ]; then
      target=x86_64-pc-windows-msvc
      toolchain_file=$root/cmake/clang-cl-x86_64.cmake
      wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
      machine=i386:x86-64
    else
      target=i686-pc-windows-msvc
      toolchain_file=$root/cmake/clang-cl-x86.cmake
      wine_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows
      machine=i386
    fi
    compiler="clang-cl $(clang-16 -dumpversion) $target wine $(source_version libwine-dev)"
    # What the target's runtime is made of is part of the key: a change rebuilds everything.
    runtime=$(cd "$root" && find platform/msvc cmake/clang-cl*.cmake cmake/windows-find.cmake cmake/deps scripts/windows-deps.sh \
                -type f -print0 | sort -z | xargs -0 sha1sum | sha1sum | cut -c1-12)
    compiler+=" runtime $runtime"
    stl=$("$root/scripts/msvc-stl.sh")
    compiler+=" stl $(cd "$stl" && find stl/inc stl/src -type f -print0 | sort -z | xargs -0 sha1sum | sha1sum | cut -c1-12)"
    recipe=3
    prefix=$cache/deps-$abi
    ;;
  *) echo "unknown ABI: $abi (mingw, msvc or msvc32)" >&2; exit 2 ;;
esac
key=$(for n in recipe compiler "${names[@]}"; do
        case $n in recipe) echo "recipe $recipe" ;; compiler) echo "$compiler" ;; *) echo "$n ${version[$n]}" ;; esac
      done | sha1sum | cut -c1-12)
deps=$prefix-$key
if [ -f "$deps/.complete" ]; then
  stage "dependencies: built already ($deps)"
  echo "$deps"
  exit 0
fi

# Builds of this ABI under other keys are out of date: they go.
rm -rf "$prefix"-* "$cache/work-$abi-"*
work=$cache/work-$abi-$key
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src" "$deps"

stage "sources (Debian's source packages, through a private sources list)"
echo "deb-src http://deb.debian.org/debian bookworm main" > "$work/apt/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" update -qq
for name in "${names[@]}"; do
  echo "fetching $name ${version[$name]}" >&2
  if [ "$name" = llvm-toolchain-16 ]; then
    # Only the compiler's built-ins are needed of LLVM's sources (Debian's patches to them
    # concern other processors).
    (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only -qq "$name=${version[$name]}" > /dev/null &&
       tar xJf "$name"_*.orig.tar.xz --wildcards '*/compiler-rt/lib/builtins/*' &&
       rm -f "$name"_*.orig.tar.xz)
  else
    (cd "$work/src" && apt-get "${apt_opts[@]}" source -qq "$name=${version[$name]}" > /dev/null)
  fi
done
srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1[-_]*" | head -1; }

# A dependency with a CMake build, configured for Windows and installed into the folder.
cmake_dependency() {
  local name=$1 src=$2
  shift 2
  { cmake -S "$src" -B "$work/$name-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$work/$name-build" -j"$jobs" --target install; } > "$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; exit 1; }
}

if [ "$abi" != mingw ]; then
  sysroot=$deps/sysroot
  export QRN_MSVC_SYSROOT=$sysroot
  mkdir -p "$sysroot/include" "$sysroot/lib"
  llvm=$(srcdir llvm-toolchain-16)

  stage "runtime: import libraries of the system's DLLs (from Wine's export tables)"
  # Wine's own import libraries leave out the C++-decorated exports. Exports outside executable
  # sections are data. On x86 a function's name in an object carries its calling convention
  # (_f, _f@N for __stdcall, @f@N for __fastcall): the decorations come from Wine's own import
  # libraries, and the DLLs export the names bare (-k). Besides the runtime's DLLs, those whose
  # import libraries CMake's MSVC front end gives every link (kernel32.lib user32.lib ...).
  dlls=(ucrtbase vcruntime140 msvcp140 msvcp140_1 msvcp140_2 msvcp140_atomic_wait kernel32 shlwapi version
        user32 gdi32 winspool shell32 ole32 oleaut32 comdlg32 advapi32)
  [ "$abi" = msvc32 ] && dlls+=(ntdll)
  for dll in "${dlls[@]}"; do
    file=$dll.dll
    [ -f "$wine_dlls/$file" ] || file=$dll.drv
    decorated=$work/$dll.decorated
    : > "$decorated"
    if [ "$abi" = msvc32 ] && [ -f "$wine_dlls/lib$dll.a" ]; then
      llvm-nm-16 --defined-only "$wine_dlls/lib$dll.a" 2>/dev/null | awk '$2 == "T" {print $3}' |
        sed -nE 's/^_([A-Za-z0-9_]+@[0-9]+)$/\1/p; s/^(@[A-Za-z0-9_]+@[0-9]+)$/\1/p' | sort -u > "$decorated"
    fi
    { echo "LIBRARY $file"; echo "EXPORTS"
      llvm-readobj-16 --sections --coff-exports "$wine_dlls/$file" | awk -v dll="$dll" -v decorated="$decorated" '
        BEGIN { while ((getline line < decorated) > 0) { name = line; sub(/^@/, "", name); sub(/@[0-9]+$/, "", name); as[name] = line } }
        function hex(s,   v, i) { s = tolower(s); sub(/^0x/, "", s); v = 0
          for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
          return v }
        /^ *Section \{/ { sec = 1; va = ""; size = 0; exec = 0 }
        sec && /^ *VirtualSize:/ { size = hex($2) }
        sec && /^ *VirtualAddress:/ { va = hex($2) }
        sec && /IMAGE_SCN_MEM_EXECUTE/ { exec = 1 }
        sec && /^ *\}$/ { if (va != "") { n++; start[n] = va; end[n] = va + size; code[n] = exec }; sec = 0 }
        /^ *Export \{/ { inexport = 1; name = ""; rva = "" }
        inexport && /^ *Name:/ { name = $2 }
        inexport && /^ *RVA:/ { rva = hex($2) }
        inexport && /^ *\}/ { inexport = 0; if (name == "") next
          # ntdll: only the 64-bit division helpers of x86 code (named as the compiler calls them)
          if (dll == "ntdll" && name !~ /^_a(ll|ull)(div|rem|mul|shl|shr)$/) next
          data = 0
          if (rva != "") { data = 1; for (i = 1; i <= n; i++) if (code[i] && rva >= start[i] && rva < end[i]) data = 0 }
          print "  " (name in as ? as[name] : name) (data ? " DATA" : "") }'
    } > "$work/$dll.def"
    llvm-dlltool-16 -m "$machine" -k -d "$work/$dll.def" -l "$work/$dll.lib"
  done
  for dll in kernel32 shlwapi version user32 gdi32 winspool shell32 ole32 oleaut32 comdlg32 advapi32; do
    mv "$work/$dll.lib" "$sysroot/lib/"
  done
  # Microsoft's compiler asks every object under /MD for oldnames.lib, the C runtime's functions
  # under their old names without the leading underscore (strdup for _strdup...): ucrtbase.dll
  # exports none of them, and the library is empty here (a call of one fails to link).
  llvm-lib-16 /nologo /llvmlibempty /out:"$sysroot/lib/oldnames.lib"
  # The interface identifiers (uuid.lib), data only: Wine's own library.
  cp "$wine_dlls/libuuid.a" "$sysroot/lib/uuid.lib"

  stage "runtime: headers (Microsoft's standard library from $stl, Microsoft's runtime stand-ins, corrections to Wine's)"
  # The standard library's headers with its licence and notice, as the SDK carries them.
  mkdir -p "$sysroot/stl"
  cp -r "$stl/stl/inc" "$sysroot/stl/inc"
  cp "$stl/LICENSE.txt" "$stl/NOTICE.txt" "$sysroot/stl/"
  [ -f "$stl/README.md" ] && cp "$stl/README.md" "$sysroot/stl/"
  cp -r "$root/platform/msvc/vcruntime" "$root/platform/msvc/crt" "$sysroot/include/"

  stage "runtime: the module runtime (platform/msvc/runtime), the standard library's static parts, the compiler's built-ins"
  cmake_dependency msvc-runtime "$root/cmake/deps/msvc-runtime" -DLLVM_SOURCE_DIR="$llvm" -DQRN_MSVC_STL="$stl" \
    -DCMAKE_INSTALL_PREFIX="$work/runtime"
  # The libraries under the names Microsoft's compiler asks for: msvcrt.lib (/MD; on x86 with
  # the 64-bit division helpers that Windows' ntdll.dll exports), which names vcruntime.lib and
  # ucrt.lib in turn, and msvcprt.lib (the standard library's headers) with the imports of
  # msvcp140.dll and its satellites.
  # (llvm-lib names the members it takes over relative to the new library's folder.)
  helpers=()
  [ "$abi" = msvc32 ] && helpers=(../../ntdll.lib)
  (cd "$work/runtime/lib" &&
   llvm-lib-16 /nologo /out:msvcrt-all.lib msvcrt.lib "${helpers[@]}" &&
   llvm-lib-16 /nologo /out:msvcprt-all.lib msvcprt.lib ../../msvcp140.lib ../../msvcp140_1.lib ../../msvcp140_2.lib \
     ../../msvcp140_atomic_wait.lib)
  mv "$work/runtime/lib/msvcrt-all.lib" "$sysroot/lib/msvcrt.lib"
  mv "$work/runtime/lib/msvcprt-all.lib" "$sysroot/lib/msvcprt.lib"
  mv "$work/vcruntime140.lib" "$sysroot/lib/vcruntime.lib"
  mv "$work/ucrtbase.lib" "$sysroot/lib/ucrt.lib"
fi

stage "dependencies: TinyXML ${version[tinyxml]} (static library, Debian's patches applied)"
cmake_dependency tinyxml "$root/cmake/deps/tinyxml" -DSOURCE_DIR="$(srcdir tinyxml)"
stage "dependencies: Lua ${version[lua5.4]} (lua54.dll: one Lua for every module of a process)"
cmake_dependency lua "$root/cmake/deps/lua" -DSOURCE_DIR="$(srcdir lua5.4)"
stage "dependencies: protobuf ${version[protobuf]} runtime as a DLL, one for the process (code from the Linux protoc)"
cmake_dependency protobuf "$(srcdir protobuf)" -Dprotobuf_BUILD_SHARED_LIBS=ON -Dprotobuf_BUILD_TESTS=OFF \
  -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_LIBPROTOC=OFF -Dprotobuf_WITH_ZLIB=OFF \
  -Dprotobuf_BUILD_EXAMPLES=OFF -Dprotobuf_MSVC_STATIC_RUNTIME=OFF -Dprotobuf_HAVE_LD_VERSION_SCRIPT=OFF
stage "dependencies: GoogleTest ${version[googletest]} (static libraries)"
cmake_dependency googletest "$(srcdir googletest)" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON
if [ -n "${version[benchmark]:-}" ]; then
  stage "dependencies: Google Benchmark ${version[benchmark]} (static library)"
  # Debian's patch takes the version from git: it is given here.
  cmake_dependency benchmark "$(srcdir benchmark)" -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF -DHAVE_STD_REGEX=ON -DHAVE_POSIX_REGEX=OFF -DHAVE_GNU_POSIX_REGEX=OFF
fi

# Boost.Format is headers only: Debian's own headers serve as they are.
mkdir -p "$deps/include"
ln -s /usr/include/boost "$deps/include/boost"
touch "$deps/.complete"
rm -rf "$work"
echo "$deps"
