#!/usr/bin/env bash
# The mutation tool: one mutant of each outcome on a tiny project, the work tree left as it was,
# and lists that no longer apply to their sources refused.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tool=$here/../scripts/mutate.py
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -r "$here/mutate/fixture" "$dir/project"
cp "$here/mutate/fixture.mutants" "$dir/"
before=$(cd "$dir/project" && find . -type f -print0 | sort -z | xargs -0 sha1sum)
python3 "$tool" --root "$dir/project" --scratch "$dir/scratch" --jobs 2 "$dir/fixture.mutants" > "$dir/out" 2>&1 ||
  fail "the run failed: $(cat "$dir/out")"
after=$(cd "$dir/project" && find . -type f -print0 | sort -z | xargs -0 sha1sum)
[ "$before" = "$after" ] || fail "the project's files changed"
expect() { grep -qE "$1" "$dir/out" || fail "no line matching '$1' in: $(cat "$dir/out")"; }
expect '^fixture.mutants:5 +caught by Clamp.Bounds '
expect '^fixture.mutants:9 +equivalent '
# Mutant 14 removes the text the project's own list check looks for: escaped all the same.
expect '^fixture.mutants:14 +ESCAPED '
expect '^fixture.mutants:18 +not built '
expect '^fixture.mutants: 1 caught, 1 escaped, 1 equivalent, 1 not built: kill rate 50% \(1 of 2\), full mode$'

# --quick runs a list's own subset; a rate below --min-rate fails the run.
python3 "$tool" --root "$dir/project" --scratch "$dir/scratch" --quick --only 5,14 --min-rate 90 \
  "$dir/fixture.mutants" > "$dir/out" 2>&1 && fail "a rate of 50% passed --min-rate 90"
expect 'kill rate 50% \(1 of 2\), quick mode'

# A text that is not in its file, or more than once, is a list to mend, found before anything runs.
printf 'file clamp.h\nmutant gone\n- no such text\n+ x\nmutant twice\n- int\n+ long\n' > "$dir/stale.mutants"
python3 "$tool" --root "$dir/project" --check "$dir/stale.mutants" > "$dir/out" 2>&1 && fail "a stale list passed"
expect 'stale.mutants:2: the text is found 0 times in clamp.h'
expect 'stale.mutants:5: the text is found 6 times in clamp.h'
printf 'mutant no file\n- a\n+ b\n' > "$dir/bad.mutants"
python3 "$tool" --root "$dir/project" --check "$dir/bad.mutants" > "$dir/out" 2>&1 && fail "a list without file passed"
expect "a mutant before any 'file' line"
echo "ok"
