#!/usr/bin/env bash
# The DLLs as a client team ships them, each with its PDB: the DLL names its PDB by file name
# only; neither the DLL nor its PDB's source file names hold a folder of the machine that built
# it (the PDB names every source under one root of no machine); and the PDB gives the module's
# functions with their source lines, as a debugger shows a crash in them.
#   pdb_test.sh BIN_DIR SOURCE_DIR BUILD_DIR [FOLDER...]   (FOLDER: more folders of this machine)
set -u
bin=$1
src=$2
build=$3
shift 3
machine=("$src" "$build" "$@")
root='C:\QRN_DailyActivity\'
fail() { echo "FAIL: $*"; exit 1; }

# file|function|its source file in the checkout|the line of its definition
rows=(
  "QRN_DailyActivity.dll|InitPluginContainer|dailyactivity/PluginEntry.cpp|bool InitPluginContainer("
  "ZorCore.dll|zor::Log::SetLevelEnable|zorcore/src/Log.cpp|void Log::SetLevelEnable("
)
for row in "${rows[@]}"; do
  IFS='|' read -r file function source definition <<< "$row"
  dll=$bin/$file
  pdb=${dll%.*}.pdb
  [ -f "$pdb" ] || fail "no PDB beside $file"
  named=$(llvm-readobj-16 --coff-debug-directory "$dll" | awk '/PDBFileName:/ {print $2}')
  [ "$named" = "$(basename "$pdb")" ] || fail "$file names its PDB \"$named\", not by its file name"
  for dir in "${machine[@]}"; do
    ! grep -qaF -- "$dir" "$dll" || fail "$file holds a folder of this machine: $dir"
  done

  files=$(llvm-pdbutil-16 dump --files "$pdb" | sed -n 's/^- (MD5: [0-9A-F]*) //p' | sort -u)
  [ -n "$files" ] || fail "$file: no source file in its PDB"
  outside=$(grep -vF -- "$root" <<< "$files" | head -5)
  [ -z "$outside" ] || fail "$file: source files in its PDB named outside $root: $outside"
  for dir in "${machine[@]}"; do
    ! grep -qF -- "$dir" <<< "$files" || fail "$file: its PDB names a folder of this machine: $dir"
  done

  # The function's address (section:offset, in decimal), and the source line the PDB gives for it
  # (its line tables count in hexadecimal).
  address=$(llvm-pdbutil-16 dump --symbols "$pdb" |
            awk -v f="$function" 'index($0, "S_GPROC32") && index($0, "`" f "`") {found = 1; next}
                                 found && match($0, /addr = [0-9A-F]+:[0-9A-F]+/) {print substr($0, RSTART + 7, RLENGTH - 7); exit}')
  [ -n "$address" ] || fail "$file: no function $function in its PDB"
  wanted="$root${source//\//\\}"
  line=$(llvm-pdbutil-16 dump -l "$pdb" |
         awk -v file="$wanted" -v section=$((10#${address%%:*})) -v offset=$((10#${address#*:})) '
           function hex(s,   v, i) { s = tolower(s); v = 0
             for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
             return v }
           /^[^ ]/ { current = ($1 == file) }
           current && /^  [0-9A-F]+:[0-9A-F]+-/ { split($1, a, ":"); insection = (hex(a[1]) == section) }
           current && insection && /^ +[0-9]+ [0-9A-F]+/ {
             for (i = 1; i < NF; ) { if (hex($(i + 1)) == offset) { print $i; exit }
                                     i += 2; if ($i == "!") i++ } }')
  expected=$(grep -nF -- "$definition" "$src/$source" | head -1 | cut -d: -f1)
  [ -n "$line" ] || fail "$file: no source line for $function at $address in $wanted"
  [ "$line" = "$expected" ] || fail "$file: $function at $address is line $line of $source, not $expected"
  echo "$file: $function at $address is $source:$line; PDB $named, $(wc -l <<< "$files") source files under $root"
done
