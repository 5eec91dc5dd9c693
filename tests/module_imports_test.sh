#!/usr/bin/env bash
# What the module takes from the host's core library is what the core library offers modules:
# every function and object QRN_DailyActivity.dll imports from ZorCore.dll, its name undecorated,
# belongs to one of the operations the module may rely on (logging, trace and performance watch,
# the Lua VM, strings, objects and locks, network buffers, files and the object registry).
# And every program and DLL of the build takes its standard library where the client's modules
# do: no imported name has libc++'s namespace (std::__1, "@__1@std@@" decorated), and each name
# imported from msvcp140.dll or one of its satellites is exported by that DLL (the system's, here
# Wine's, in SYSTEM_DLLS).
#   module_imports_test.sh MODULE_DLL SYSTEM_DLLS
set -u
module=$1
system_dlls=$2
fail() { echo "FAIL: $*"; exit 1; }
command -v llvm-readobj-16 > /dev/null && command -v llvm-undname-16 > /dev/null || fail "llvm-16's tools are missing"

# Qualified names, and scopes (ending in ::) whose members are all offered.
allowed=(
  "zor::Log::GetInstance" "zor::Log::IsLevelEnable" "zor::WriteLog" "zor::DebugLog" "zor::ShowCallStack"
  "WriteTrace" "g_IsAllowTrace" "g_IsBeginTrace" "zor::g_IsWatchPerfInfo" "zor::_PerfInfo::" "zor::Perf::"
  "zor::lua::GetVM" "zor::lua::AutoStack::" "zor::lua::LuaToBoolean" "zor::lua::ShowCallStack" "zor::lua::Error_NullFunc"
  "zor::lua::VM::" "zor::lua::LuaState::"
  "zor::String::" "zor::GetEmptyString" "zor::vector<class zor::String>::"
  "zor::IObject::" "zor::Object::" "zor::ObjectPtr::" "zor::ThreadLock::" "zor::ThreadLockHandle::"
  "zor::AllocateBuffer" "zor::TCPBuffer::Data" "zor::DeallocateBuffer"
  "zor::GetConfigDirectory" "zor::ToNativeFileName" "zor::GetFileExt" "zor::GetGlobalObject"
)

# The name a declaration declares: the last word before its parameters (or of a variable).
declared() {
  awk '{
    s = $0; depth = 0; end = length(s)
    for (i = 1; i <= length(s); i++) {
      c = substr(s, i, 1)
      if (c == "<") depth++
      if (c == ">") depth--
      if (c == "(" && depth == 0) { end = i - 1; break }
    }
    s = substr(s, 1, end)
    n = split(s, w, " ")
    name = w[n]
    if (n > 1 && w[n - 1] ~ /::operator$/) name = w[n - 1] " " w[n]
    # a template argument list may hold blanks: take the word that holds the last "::" at depth 0
    for (k = n - 1; k >= 1 && name !~ /^[A-Za-z_~]/ ; k--) name = w[k] " " name
    print name
  }'
}

symbols=$(llvm-readobj-16 --coff-imports "$module" | awk '/^ *Name: / {dll = tolower($2)} dll == "zorcore.dll" && /^ *Symbol: / {print $2}')
[ -n "$symbols" ] || fail "no import from ZorCore.dll in $module"
count=0
bad=0
while read -r symbol; do
  count=$((count + 1))
  text=$(llvm-undname-16 "$symbol" < /dev/null | sed -n 2p)
  name=$(declared <<< "$text")
  ok=0
  for a in "${allowed[@]}"; do
    case $a in
      *::) [[ "$name" == "$a"* ]] && ok=1 ;;
      *) [ "$name" = "$a" ] && ok=1 ;;
    esac
  done
  if [ $ok -eq 0 ]; then
    echo "not an operation of the core library's for modules: $name ($text)"
    bad=$((bad + 1))
  fi
done <<< "$symbols"
[ $bad -eq 0 ] || fail "$bad of $count imports from ZorCore.dll"
echo "$count imports from ZorCore.dll, each an operation of the core library's"

# Every import of every program and DLL built: DLL, then name.
bin=$(dirname "$module")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=0
for f in "$bin"/*.dll "$bin"/*.exe; do
  [ -f "$f" ] || continue
  files=$((files + 1))
  llvm-readobj-16 --coff-imports "$f" |
    awk -v file="$(basename "$f")" '/^ *Name: / {dll = tolower($2)} /^ *Symbol: / {print file, dll, $2}'
done > "$work/imports"
libcxx=$(grep -F '@__1@std@@' "$work/imports" | head -5)
[ -z "$libcxx" ] || fail "imports with libc++'s namespace: $libcxx"
missing=0
standard=0
for dll in $(awk '$2 ~ /^msvcp140.*\.dll$/ {print $2}' "$work/imports" | sort -u); do
  exports=$work/$dll.exports
  real=$(find "$system_dlls" -maxdepth 1 -iname "$dll" | head -1)
  [ -n "$real" ] || fail "$dll is not among the system's DLLs in $system_dlls"
  llvm-readobj-16 --coff-exports "$real" | awk '/^ *Name: / {print $2}' | sort -u > "$exports"
  while read -r file name; do
    standard=$((standard + 1))
    if ! grep -qxF -- "$name" "$exports"; then
      echo "$file imports $name from $dll, which does not export it"
      missing=$((missing + 1))
    fi
  done < <(awk -v dll="$dll" '$2 == dll {print $1, $3}' "$work/imports")
done
[ $missing -eq 0 ] || fail "$missing names imported from the standard library's DLLs are not exported by them"
echo "$files programs and DLLs: no name of libc++'s, and all $standard imports from msvcp140*.dll exported by the system's DLLs"
