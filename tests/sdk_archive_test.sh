#!/usr/bin/env bash
# A Windows build's SDK archive as a plugin author meets it: made with CPack (build/sdk/), unpacked
# into a temporary folder, the example built from it with one configure command (nothing of this
# build's environment) and the archive's toolchain file, and, in Microsoft's ABI, again with the
# author's own (tests/developer_prompt.cmake: what a Visual Studio developer prompt gives, the
# archive's msvc-sysroot as the system); each time without a warning, its export table read and
# its session played by the archive's qrn_host.exe with both modules under the emulator. No
# exported target carries a compiler's option.
#   sdk_archive_test.sh BUILD_DIR EMULATOR
set -u
build=$1
emulator=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G ZIP > "$work/cpack.log" 2>&1) || fail "cpack: $(tail -20 "$work/cpack.log")"
archive=$(ls "$build"/sdk/QRNDailyActivity-SDK-*-windows-*.zip) || fail "no archive in $build/sdk"
(cd "$work" && cmake -E tar xf "$archive") || fail "the archive does not unpack"
sdk=$(ls -d "$work"/QRNDailyActivity-SDK-*)
toolchain=$(ls "$sdk"/share/QRNDailyActivity/toolchain/*.cmake | grep -E -- '-x86(_64)?\.cmake$')
# In Microsoft's ABI: the system's headers and libraries the archive builds against, and the PDBs.
prompt=$(ls -d "$sdk"/share/QRNDailyActivity/toolchain/msvc-sysroot 2>/dev/null || true)
pdbs=()
[ -z "$prompt" ] || pdbs=(bin/QRN_DailyActivity.pdb bin/ZorCore.pdb)
for f in "${pdbs[@]}" README.txt bin/qrn_host.exe bin/QRN_DailyActivity.dll bin/ZorCore.dll bin/lua54.dll \
         include/QRNDailyActivity/DailyActivity/IDailyActivity.h include/QRNDailyActivity/boost/format.hpp \
         lib/cmake/QRNDailyActivity/QRNDailyActivityConfig.cmake lib/pkgconfig/qrn-dailyactivity.pc \
         share/QRNDailyActivity/examples/activity_panel/activity_panel.session; do
  [ -f "$sdk/$f" ] || fail "not in the archive: $f"
done
grep -q "DCMAKE_TOOLCHAIN_FILE=SDK/share/QRNDailyActivity/toolchain/$(basename "$toolchain")" "$sdk/README.txt" ||
  fail "the README does not say how to configure"

options=$(grep -hoE "INTERFACE_(COMPILE|LINK)_OPTIONS.*" "$sdk"/lib/cmake/QRNDailyActivity/*Targets*.cmake || true)
[ -z "$options" ] || fail "exported targets carry options: $options"

# build_and_play NAME ENV... -- CMAKE_ARGS...: the example from a copy of the archive's, built
# into its own folder, its exports read and its session played.
build_and_play() {
  local name=$1 dir=$work/$1 plugin exported
  shift
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  cp -r "$sdk/share/QRNDailyActivity/examples/activity_panel" "$dir"
  env -u QRN_MSVC_SYSROOT -u QRN_WINDOWS_DEPS -u PKG_CONFIG_LIBDIR "${env[@]}" cmake -S "$dir" -B "$dir/build" \
    -DCMAKE_PREFIX_PATH="$sdk" "$@" > "$work/$name-configure.log" 2>&1 || fail "$name: configure: $(tail -30 "$work/$name-configure.log")"
  env "${env[@]}" cmake --build "$dir/build" > "$work/$name-build.log" 2>&1 || fail "$name: build: $(tail -30 "$work/$name-build.log")"
  ! grep -E ": warning[: ]|D9002" "$work/$name-build.log" || fail "$name: warnings in the build"
  if [ -n "$prompt" ]; then
    grep -q 'CMAKE_CXX_COMPILER_FRONTEND_VARIANT "MSVC"' "$dir"/build/CMakeFiles/*/CMakeCXXCompiler.cmake ||
      fail "$name: the compiler's front end is not Microsoft's"
  fi
  plugin=$dir/build/activity_panel.dll
  [ -f "$plugin" ] || fail "$name: no plugin built: $(ls "$dir/build")"

  # The plugin exports its four entry points, nothing else.
  if command -v llvm-readobj-16 > /dev/null; then
    exported=$(llvm-readobj-16 --coff-exports "$plugin" | awk '/Name: ./ {print $2}' | sort | tr '\n' ' ')
  else
    exported=$(x86_64-w64-mingw32-objdump -p "$plugin" | awk '/\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && /^\t\[/ {print $NF; next} t {t=0}' | sort | tr '\n' ' ')
  fi
  [ "$exported" = "InitPlugin InitPluginContainer ReleasePlugin ReleasePluginContainer " ] ||
    fail "$name: the plugin exports: $exported"

  (cd "$dir" && "$emulator" "$sdk/bin/qrn_host.exe" --config "$sdk/share/QRNDailyActivity" --plugin "$plugin" \
     activity_panel.session) > "$work/$name.out" 2>&1 || fail "$name: the panel session failed: $(tail -30 "$work/$name.out")"
  tr -d '\r' < "$work/$name.out" > "$work/$name.txt"
  # Strings made by other modules: the parent's name (the host's), the service's interface (the
  # module's), the string table's text, written through the core library's WriteLog(std::string).
  grep -q "\[panel\] in PluginParent beside [a-z ]*qrn::IDailyActivity; water is $(printf '\xE6\xB0\xB4')$" "$work/$name.txt" ||
    fail "$name: no panel line for the names: $(grep panel "$work/$name.txt")"
  grep -q "\[panel\] data changed; counts: 2=3 5=1; tiers: 1 yes 2 no (tier 2: activity value 30 is below the 50 required)" \
    "$work/$name.txt" || fail "$name: no panel line for the data: $(grep panel "$work/$name.txt")"
  grep -q "\[panel\] the server granted tier 1; .*tiers: 1 no (tier 1 was already taken" "$work/$name.txt" ||
    fail "$name: no panel line for the claim: $(grep panel "$work/$name.txt")"
}

build_and_play sdk -- -DCMAKE_TOOLCHAIN_FILE="$toolchain"
if [ -n "$prompt" ]; then
  arch=x64
  [[ $toolchain == *-x86.cmake ]] && arch=x86
  wine=/usr/include/wine/wine
  build_and_play prompt VSCMD_ARG_TGT_ARCH=$arch \
    INCLUDE="$prompt/stl/inc;$prompt/include/vcruntime;$prompt/include/crt;$wine/msvcrt;$wine/windows" LIB="$prompt/lib" \
    -- -DCMAKE_TOOLCHAIN_FILE="$here/developer_prompt.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TRY_COMPILE_CONFIGURATION=Release
fi
echo "sdk archive: ok ($(basename "$archive")${prompt:+, also with the developer prompt toolchain})"
