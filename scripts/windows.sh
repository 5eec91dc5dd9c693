#!/usr/bin/env bash
# The Windows builds, each checked under Wine:
#   scripts/windows.sh [msvc32|msvc|mingw|all]      (default: all, in that order)
#   msvc32  the DLL the game client's 32-bit process loads: CMake's MSVC front end with
#           clang-cl 16 in Microsoft's C++ ABI on x86, into build-windows-msvc32/
#   msvc    the same on x86-64, into build-windows-msvc/
#   mingw   MinGW-w64's GCC (Itanium's C++ ABI) on x86-64, into build-windows/
# Installs what is missing (Debian packages, Wine's 32-bit side for msvc32), builds the
# dependencies once per build (scripts/windows-deps.sh, cached outside the checkout; the build
# folder's deps/ links to them), makes the build folder's Wine prefix and its wine-run, then
# configures, builds and tests with the build's presets (CMakePresets.json): the whole CTest
# suite under Wine. A Microsoft-ABI build fails on any warning in its build log. It then plays
# the embedded day and every session with qrn_host.exe; with more than one build, each build's
# host refuses the others' modules.
# Environment: QRN_WINDOWS_CACHE (the dependencies' cache), CMAKE_ARGS (extra CMake options).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-all}
case $mode in
  all) abis=(msvc32 msvc mingw) ;;
  msvc32|msvc|mingw) abis=("$mode") ;;
  *) echo "usage: scripts/windows.sh [msvc32|msvc|mingw|all]" >&2; exit 2 ;;
esac
jobs=$(nproc)
stage() { echo "== windows ($abi): $*"; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
abi=${abis[0]}
stage "packages"
"$root/scripts/setup.sh"  # the Linux protoc generates the code
packages=(wine wine64 dpkg-dev)
for a in "${abis[@]}"; do
  case $a in
    mingw) packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix) ;;
    msvc) packages+=(clang-16 clang-tools-16 lld-16 llvm-16 libwine-dev) ;;
    # Wine's 32-bit side (its PE DLLs, whose export tables and import libraries make the
    # sysroot's import libraries): i386 packages beside the machine's own.
    msvc32) packages+=(clang-16 clang-tools-16 lld-16 llvm-16 libwine-dev wine32:i386 libwine-dev:i386) ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi
# A Wine prefix works only with the Wine it was made with (one made before Wine's 32-bit side was
# installed fails every program): each prefix is keyed by the installed Wine packages.
wine_key=$(dpkg-query -W -f='${Package}:${Architecture}=${Version}\n' 'wine*' 'libwine*' 2>/dev/null | grep -v '=$' | sort | sha1sum | cut -c1-12)

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The build folders of the presets.
build_dir() {
  case $1 in
    msvc32) echo "$root/build-windows-msvc32" ;;
    msvc) echo "$root/build-windows-msvc" ;;
    mingw) echo "$root/build-windows" ;;
  esac
}
end_wine() {
  local a
  for a in msvc32 msvc mingw; do
    if [ -d "$(build_dir "$a")/wine-prefix" ]; then
      WINEPREFIX=$(build_dir "$a")/wine-prefix wineserver -k > /dev/null 2>&1 || true
    fi
  done
}
trap end_wine EXIT

# refusal HOST_BUILD MODULE TRANSCRIPT REASON: the build's host refuses MODULE before loading it,
# with a reason matching REASON (an extended regular expression).
refusal() {
  local hostdir=$1 module=$2 transcript=$3 reason=$4 status=0 out line
  "$hostdir/wine-run" "$hostdir/bin/qrn_host.exe" --quiet --plugin "$module" > "$transcript" 2>&1 || status=$?
  out=$(tr -d '\r' < "$transcript")
  line=$(grep -E "refused: QRN_DailyActivity.dll ($reason)" <<< "$out" || true)
  if [ "$status" -ne 1 ] || [ -z "$line" ]; then
    echo "the host of $hostdir did not refuse $module (status $status):"; echo "$out" | tail -5
    exit 1
  fi
  echo "refused: ${line#*refused: }"
}

for abi in "${abis[@]}"; do
  build=$(build_dir "$abi")
  deps=$("$root/scripts/windows-deps.sh" "$abi")
  winearch=win64
  [ "$abi" = msvc32 ] && winearch=win32

  # Wine runs the programs: its prefix lives in the build folder, never in the user's home, and
  # its server is ended when this script ends.
  mkdir -p "$build"
  ln -sfn "$deps" "$build/deps"
  export WINEPREFIX=$build/wine-prefix WINEARCH=$winearch
  cat > "$build/wine-run" <<WRAP
#!/usr/bin/env bash
export WINEPREFIX="$WINEPREFIX" WINEARCH=$winearch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "\$@"
WRAP
  chmod +x "$build/wine-run"
  if [ "$(cat "$WINEPREFIX/.wine-key" 2>/dev/null)" != "$wine_key" ]; then
    stage "Wine prefix in $WINEPREFIX ($winearch)"
    wineserver -k > /dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    wineboot --init > /dev/null 2>&1 || true
    wineserver -w
    # No crash debugger, as on a machine without one: a program that faults then ends with its
    # exception's code. With Wine's debugger started, its status is now and then 0, and a test
    # that faulted would pass (the Harness test checks this).
    aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
    wine reg add "$aedebug" /v Debugger /t REG_SZ /d "" /f > /dev/null 2>&1
    wine reg add "$aedebug" /v Auto /t REG_SZ /d 0 /f > /dev/null 2>&1
    wineserver -w
    echo "$wine_key" > "$WINEPREFIX/.wine-key"
  fi

  stage "cross-building the project into $build"
  # A build configured against other dependencies (rebuilt under a new key) starts afresh: their
  # folder's name in the build (deps/) stays the same, and the libraries a link takes from it
  # are no dependency make knows of.
  fresh=()
  if [ "$(cat "$build/.dependencies" 2>/dev/null)" != "$deps" ]; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
    fresh=(--clean-first)
  fi
  # The preset's configuration: in Microsoft's ABI the shipped one, Release (CMAKE_ARGS may
  # choose another).
  # shellcheck disable=SC2086
  (cd "$root" && cmake --preset "$abi" ${CMAKE_ARGS:-}) > "$build/configure.log" 2>&1 ||
    { tail -30 "$build/configure.log"; exit 1; }
  grep -E "^-- Compiler: " "$build/configure.log" || true
  echo "$deps" > "$build/.dependencies"
  (cd "$root" && cmake --build --preset "$abi" -j"$jobs" "${fresh[@]}") > "$build/build.log" 2>&1 ||
    { tail -50 "$build/build.log"; exit 1; }
  if [ "$abi" != mingw ]; then
    # Warnings are fixed, not silenced: any warning of the compiler or the linker (an option it
    # does not know or ignores among them) fails the build.
    warnings=$(grep -E ": warning[: ]|D9002" "$build/build.log" || true)
    if [ -n "$warnings" ]; then
      echo "$warnings" | head -40
      echo "$(echo "$warnings" | wc -l) warnings in $build/build.log"
      exit 1
    fi
  fi

  stage "the test suite under Wine"
  # One server for the whole run, and Wine's own background programs started now with their
  # output sent away: started by a test, they would hold its output pipe open and CTest would
  # wait on it.
  wineserver -p
  "$build/wine-run" cmd /c exit > /dev/null 2>&1 < /dev/null
  if ! (cd "$root" && ctest --preset "$abi" -j"$jobs"); then
    # Now and then Wine fails to start a program at all: the test ends within a few hundredths
    # of a second with no output (seen once in many runs, never reproduced). The failed tests
    # run once more, one at a time; one that fails again fails the stage.
    stage "the tests that failed, once more, one at a time"
    (cd "$root" && ctest --preset "$abi" --rerun-failed)
  fi

  stage "the embedded day and every session with qrn_host.exe"
  (cd "$root"
   "$build/wine-run" "$build/bin/qrn_host.exe" --quiet > "$build/embedded.transcript"
   tail -1 "$build/embedded.transcript"
   for session in sessions/*.session; do
     transcript=$build/$(basename "$session" .session).transcript
     "$build/wine-run" "$build/bin/qrn_host.exe" --quiet "$session" > "$transcript"
     echo "$session: $(tail -1 "$transcript")"
   done)
  if [ "$abi" != mingw ]; then
    stage "the host refuses a plugin built against libc++, with the reason"
    refusal "$build" "$build/bin/refused/libcxx/QRN_DailyActivity.dll" "$build/refusal-libcxx.transcript" "was built against libc\+\+"
  fi
  wineserver -k > /dev/null 2>&1 || true
  stage "done"
done

if [ ${#abis[@]} -gt 1 ]; then
  abi=all
  stage "each build's host refuses the other builds' modules, with the reason"
  for host in "${abis[@]}"; do
    for other in "${abis[@]}"; do
      [ "$host" = "$other" ] && continue
      hostdir=$(build_dir "$host")
      otherdir=$(build_dir "$other")
      echo -n "$host host, $other module: "
      refusal "$hostdir" "$otherdir/bin/QRN_DailyActivity.dll" "$hostdir/refusal-$other.transcript" "was built|is a "
      WINEPREFIX=$hostdir/wine-prefix wineserver -k > /dev/null 2>&1 || true
    done
  done
fi
