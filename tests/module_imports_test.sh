#!/usr/bin/env bash
# What the module takes from the host's core library is what the core library offers modules:
# every function and object QRN_DailyActivity.dll imports from ZorCore.dll, its name undecorated,
# belongs to one of the operations the module may rely on (logging, trace and performance watch,
# the Lua VM, strings, objects and locks, network buffers, files and the object registry).
#   module_imports_test.sh MODULE_DLL
set -u
module=$1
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
