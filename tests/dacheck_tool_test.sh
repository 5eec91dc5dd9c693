#!/usr/bin/env bash
# The designers' checker as a designer runs it: the sample, broken copies, every kind of input it
# cannot read, and never writing over a file it did not make.
set -u
program=$1
sample=$2
# The checker with its report's line ends made LF (a Windows build writes CR LF).
dacheck() { "$program" "$@" | tr -d '\r'; return "${PIPESTATUS[0]}"; }
dir=$(mktemp -d)
trap 'chmod -R u+rw "$dir" 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
config=$dir/game/config/DailyActivity/Config.xml
mkdir -p "$dir/game/config/DailyActivity"

dacheck "$sample" > "$dir/out" || fail "sample does not check: $(cat "$dir/out")"
grep -q "DailyActivity (59 rows)" "$dir/out" || fail "no daily activity table"
grep -q "Index 4: ActivityValue 120" "$dir/out" || fail "no tier 4"
grep -q "SignInReward (5 rewards)" "$dir/out" || fail "no sign-in table"
grep -q "item 1: RewardType 3 (物品), RewardItemTemplateID 200100001 x2" "$dir/out" || fail "no reward kind names"
grep -q "^A whole day gives at most 670 activity value: every listed completion count reached" "$dir/out" || fail "no day"
tail -1 "$dir/out" | grep -Eq "^$sample/config.DailyActivity.Config.xml: 59 rows, 4 tiers, 5 sign-in rewards, 0 pieces of advice: the module loads it.$" ||
  fail "summary: $(tail -1 "$dir/out")"
# No doubled separator, whatever the folder ends with.
dacheck "$sample/" > "$dir/out"
grep -q "//" "$dir/out" && fail "a doubled separator: $(grep "//" "$dir/out" | head -1)"

sed -e 's/Type="5" CompleteNum="3"/Type="23" CompleteNum="3"/' \
    -e 's/RewardType="3" RewardItemTemplateID="200100002" RewardItemNum="1"/RewardType="3" RewardItemTemplateID="200100002"/' \
    "$sample/config/DailyActivity/Config.xml" > "$config"
dacheck "$dir/game" > "$dir/out"; status=$?
[ $status -eq 1 ] || fail "broken copy gave $status"
grep -Eq "Config.xml:[0-9]+:[0-9]+: error: The value of Type is invalid" "$dir/out" || fail "no Type error: $(cat "$dir/out")"
grep -q "error: The SignInReward Item Num Must be > 0" "$dir/out" || fail "no item error: $(cat "$dir/out")"
grep -q ", 2 errors: the module would not start with it (it stops at the first).$" "$dir/out" || fail "count: $(cat "$dir/out")"

echo "<Config><DailyActivity>" > "$config"
dacheck "$dir/game" > "$dir/out" && fail "unparsable file passed"
grep -q "load fail!" "$dir/out" || fail "no load failure: $(cat "$dir/out")"
grep -q "Config.xml:1:9: error: \`<DailyActivity>\` is never closed" "$dir/out" || fail "no unclosed element: $(cat "$dir/out")"
printf '<?xml version="1.0"?>\n<!-- <Config><DailyActivity><A Type="99"/></DailyActivity></Config> -->\n' > "$config"
dacheck "$dir/game" > "$dir/out"; [ $? -eq 1 ] || fail "a file without root element passed"
grep -q "Config.xml:1:1: error: .*load fail! (the document has no root element)" "$dir/out" || fail "rootless: $(cat "$dir/out")"
{ for i in $(seq 100000); do printf '<a>'; done; } > "$config"
dacheck "$dir/game" > "$dir/out"; [ $? -eq 1 ] || fail "a deep file gave $?"
grep -q "nested deeper than 1000 levels" "$dir/out" || fail "deep: $(cat "$dir/out")"
head -c 4096 /dev/urandom | tr -d '<\000' > "$config"
dacheck "$dir/game" > "$dir/out"; [ $? -eq 1 ] || fail "random bytes gave $?"
grep -q "the file is not XML text, or not in an encoding the loader reads (UTF-8 or GBK)" "$dir/out" || fail "random: $(cat "$dir/out")"
printf '<Config/>' | iconv -f UTF-8 -t UTF-16 > "$config"
dacheck "$dir/game" > "$dir/out"; [ $? -eq 1 ] || fail "a UTF-16 file gave $?"
grep -q "Config.xml:1:1: error: the file is UTF-16 text, which the loader does not read: save it as UTF-8 or GBK" "$dir/out" ||
  fail "UTF-16: $(cat "$dir/out")"

# Anything but a readable file: a clear error, never an abort, with or without a page.
rm "$config"
for kind in folder fifo; do
  if [ $kind = folder ]; then mkdir "$config"; else mkfifo "$config"; fi
  for page in "" "--html $dir/page.html"; do
    # shellcheck disable=SC2086
    timeout 20 "$program" $page "$dir/game" > "$dir/out" 2>&1; status=$?
    [ $status -eq 1 ] || fail "a $kind as Config.xml gave $status: $(cat "$dir/out")"
  done
  # (Wine shows a FIFO to a Windows program as a file that cannot be opened.)
  expected="Config.xml: error: it is a folder, not a file"
  [ $kind = fifo ] && expected="Config.xml: error: it is no regular file|load fail! \(Failed to open file\)"
  grep -Eq "$expected" "$dir/out" || fail "$kind: $(cat "$dir/out")"
  rm -rf "$config"
done
cp "$sample/config/DailyActivity/Config.xml" "$config"
if [ "$(id -u)" -ne 0 ]; then  # root reads anything
  chmod 000 "$config"
  dacheck "$dir/game" > "$dir/out"; [ $? -eq 1 ] || fail "an unreadable file gave $?"
  grep -q "error: it cannot be read" "$dir/out" || fail "unreadable: $(cat "$dir/out")"
  chmod 644 "$config"
fi

# The page is never written over a file dacheck did not make.
cp "$config" "$dir/before.xml"
(cd "$dir/game" && dacheck --html config/DailyActivity/Config.xml > "$dir/out" 2> "$dir/err"); status=$?
[ $status -eq 2 ] || fail "the page over the configuration gave $status"
cmp -s "$config" "$dir/before.xml" || fail "the configuration was written over"
grep -q "refusing to write the page to config/DailyActivity/Config.xml: .xml and .xmlx name configurations" "$dir/err" ||
  fail "refusal: $(cat "$dir/err")"
ln -s "$config" "$dir/config-link.html"
dacheck --html "$dir/config-link.html" "$dir/game" > /dev/null 2> "$dir/err"; [ $? -eq 2 ] || fail "a link to the configuration passed"
grep -q "refusing to write the page over the configuration it checks" "$dir/err" || fail "link: $(cat "$dir/err")"
cmp -s "$config" "$dir/before.xml" || fail "the configuration was written over through a link"
echo "notes of mine" > "$dir/notes.html"
dacheck --html "$dir/notes.html" "$dir/game" > /dev/null 2> "$dir/err"; [ $? -eq 2 ] || fail "a file of another passed"
grep -q "it is not a page dacheck wrote" "$dir/err" || fail "another's file: $(cat "$dir/err")"
[ "$(cat "$dir/notes.html")" = "notes of mine" ] || fail "another's file was written over"
dacheck --html "$dir/page.html" "$dir/game" > /dev/null || fail "a new page failed"
dacheck --html "$dir/page.html" "$dir/game" > /dev/null || fail "a page of its own was not written again"
dacheck --html "$dir/none/page.html" "$dir/game" > /dev/null 2> "$dir/err"; [ $? -eq 1 ] || fail "an unwritable page passed"
grep -q "the page $dir/none/page.html could not be written" "$dir/err" || fail "unwritable: $(cat "$dir/err")"

# Advice: plain words, its kind, the rules' terms with --explain; it fails only with --strict,
# and an intended one is not shown.
cat > "$config" <<'XML'
<Config>
<DailyActivity><A Type="1" CompleteNum="2" RewardScore="50"/>
<A Type="1" CompleteNum="2" RewardScore="60"/></DailyActivity>
<ActivityReward><T Index="1" ActivityValue="5" RewardItemTemplateID="7" RewardItemNum="1"/>
<!-- dacheck: intended repeated -->
<T Index="1" ActivityValue="6" RewardItemTemplateID="8" RewardItemNum="1"/>
<T Index="5" ActivityValue="7" RewardItemTemplateID="8" RewardItemNum="1"/></ActivityReward>
</Config>
XML
dacheck "$dir/game" > "$dir/out" || fail "advice failed without --strict: $(cat "$dir/out")"
grep -q "Config.xml:3:1: warning: the row of Type 1 with CompleteNum 2 repeats the one on line 2; the later one is kept \[repeated\]$" "$dir/out" ||
  fail "pair: $(cat "$dir/out")"
grep -q "Warning:" "$dir/out" && fail "a doubled Warning: $(grep Warning: "$dir/out")"
grep -q "repeats the one on line 4" "$dir/out" && fail "intended advice shown"
grep -q "Config.xml:7:1: warning: tier 5 can never be claimed: only tiers 1..4 can \[never-claimable\]$" "$dir/out" || fail "plain: $(cat "$dir/out")"
grep -q "2 pieces of advice (1 more marked intended): the module loads it.$" "$dir/out" || fail "summary: $(tail -1 "$dir/out")"
dacheck --explain "$dir/game" > "$dir/out"
grep -q "only tiers 1..4 can (the game records tiers 1..4 as taken in role values 34..37) \[never-claimable\]$" "$dir/out" ||
  fail "explain: $(cat "$dir/out")"
dacheck --strict "$dir/game" > "$dir/out"; [ $? -eq 1 ] || fail "--strict passed advice"
grep -q "2 pieces of advice (1 more marked intended): the module loads it; --strict fails on the advice.$" "$dir/out" ||
  fail "strict: $(tail -1 "$dir/out")"

# A change for review: what players notice, one line each at its place in the new file; a
# reordered attribute, a comment and blanks are none. Exit status 3 for changes, 4 when a reward
# becomes unreachable (listed first), 0 for none, 1 when the new file does not load. (The file
# names with / for \, as a Windows build writes the native ones.)
compare() { "$program" --compare "$@" | tr -d '\r' | tr '\\' '/'; return "${PIPESTATUS[0]}"; }
mkdir -p "$dir/old/config" "$dir/new/config"
cp -r "$sample/config/DailyActivity" "$sample/config/StringTable" "$dir/old/config/"
cp -r "$sample/config/DailyActivity" "$sample/config/StringTable" "$dir/new/config/"
new=$dir/new/config/DailyActivity/Config.xml
sed -i -e 's|<Tier Index="3" ActivityValue="80"|<Tier Index="3" ActivityValue="90"|' \
       -e 's|RewardItemTemplateID="200100003" RewardItemNum="5"|RewardItemTemplateID="200100003" RewardItemNum="6"|' \
       -e 's|<Activity Type="22" CompleteNum="1" RewardScore="10"/>|&\n  <!-- new -->  <Activity Type="22" CompleteNum="2" RewardScore="5"/>|' \
       -e 's|<Activity Type="0" CompleteNum="1" RewardScore="10"/>|<Activity RewardScore="10"  Type="0" CompleteNum="1"/>|' "$new"
compare "$dir/old" "$dir/new" --sarif "$dir/changes.sarif" > "$dir/out"; status=$?
[ $status -eq 3 ] || fail "changes gave $status: $(cat "$dir/out")"
{
  echo "$new:8:9: change: a whole day now gives 675 activity value instead of 670 (every listed completion count reached) [day-maximum]"
  echo "$new:89:17: change: activity row added: Type 22 (节日活动) at 2 completions gives 5 activity value [row]"
  echo "$new:96:9: change: tier 3 now needs 90 activity value instead of 80 [tier]"
  echo "$new:112:13: change: item 1 of sign-in reward 3 now gives 6 of item 200100003 instead of 5 [sign-in]"
  echo "$new: 4 changes for players against $dir/old/config/DailyActivity/Config.xml."
} > "$dir/expected"
diff "$dir/expected" "$dir/out" > /dev/null || fail "changes: $(diff "$dir/expected" "$dir/out")"
sed -i 's|<Tier Index="4" ActivityValue="120"|<Tier Index="4" ActivityValue="700"|' "$new"
compare "$dir/old" "$dir/new" > "$dir/out"; [ $? -eq 4 ] || fail "an unreachable tier gave $?"
head -1 "$dir/out" | grep -q "^$new:97:9: change: tier 4 can no longer be claimed: it needs 700 activity value, more than the 675 a whole day gives \[unreachable\]$" ||
  fail "unreachable first: $(cat "$dir/out")"
compare "$dir/old" "$dir/old" > "$dir/out"; [ $? -eq 0 ] || fail "no change gave $?"
grep -q ": no change for players against " "$dir/out" || fail "no change: $(cat "$dir/out")"
sed -i 's|<Activity Type="1" CompleteNum="1"|<Activity Type="99" CompleteNum="1"|' "$new"
compare "$dir/old" "$dir/new" --sarif "$dir/broken.sarif" > "$dir/out"; [ $? -eq 1 ] || fail "a new file that does not load gave $?"
{
  echo "$new:11:9: error: The value of Type is invalid"
  echo "$new: the module would not start with it: players would lose every reward of $dir/old/config/DailyActivity/Config.xml (4 tiers, 5 sign-in rewards)."
} > "$dir/expected"
diff "$dir/expected" "$dir/out" > /dev/null || fail "not loading: $(diff "$dir/expected" "$dir/out")"
mv "$new" "$new.saved" && mkdir "$new"
compare "$dir/old" "$dir/new" > "$dir/out"; [ $? -eq 1 ] || fail "a folder as the new Config.xml gave $?"
grep -q "^$new: error: it is a folder, not a file$" "$dir/out" || fail "a folder: $(cat "$dir/out")"
rmdir "$new" && mv "$new.saved" "$new"
compare "$dir/old" 2> /dev/null; [ $? -eq 2 ] || fail "--compare with one folder is not 2"
compare "$dir/old" "$dir/new" --strict 2> /dev/null; [ $? -eq 2 ] || fail "--compare --strict is not 2"

# A review with rewards lost: a tier lifted above the day, a tier the module leaves out, a reward
# five months no longer reach, an item removed. Each finding on the new file as SARIF.
cp "$dir/old/config/DailyActivity/Config.xml" "$new"
sed -i -e 's|<Tier Index="4" ActivityValue="120"|<Tier Index="4" ActivityValue="700"|' \
       -e 's|RewardItemTemplateID="100100002,100100003"|RewardItemTemplateID=""|' \
       -e 's|<Reward Index="5" SignInNum="28">|<Reward Index="5" SignInNum="31">|' \
       -e '/<Item RewardType="0" RewardValue="20000"\/>/d' "$new"
compare "$dir/old" "$dir/new" --sarif "$dir/review.sarif" > "$dir/out"; [ $? -eq 4 ] || fail "rewards lost gave $?"

# The findings as SARIF, parsed: each with its rule, level, text, file, line and column; a
# change with what it was and its old place.
cat > "$dir/sarif.py" <<'PY'
import json, sys
log = json.load(open(sys.argv[1], encoding="utf-8"))
assert log["version"] == "2.1.0", log["version"]
run = log["runs"][0]
assert run["tool"]["driver"]["name"] == "dacheck"
def where(r):
    region = r["locations"][0]["physicalLocation"]["region"]
    return (r["ruleId"], r["level"], region["startLine"], region["startColumn"])
found = [where(r) for r in run["results"]]
if sys.argv[2] == "changes":
    assert found == [("change/day-maximum", "note", 8, 9), ("change/row", "note", 89, 17),
                     ("change/tier", "note", 96, 9), ("change/sign-in", "note", 112, 13)], found
    tier = run["results"][2]
    assert tier["message"]["text"] == "tier 3 now needs 90 activity value instead of 80"
    assert tier["properties"]["was"] == "80 activity value"
    assert tier["locations"][0]["physicalLocation"]["artifactLocation"]["uri"].endswith("new/config/DailyActivity/Config.xml")
    old = tier["relatedLocations"][0]["physicalLocation"]
    assert old["artifactLocation"]["uri"].endswith("old/config/DailyActivity/Config.xml") and old["region"]["startLine"] == 95
elif sys.argv[2] == "review":
    assert found == [("change/left-out", "warning", 94, 9), ("change/unreachable", "warning", 96, 9),
                     ("change/unreachable", "warning", 117, 9), ("change/unreachable", "warning", 111, 13),
                     ("change/tier", "note", 96, 9), ("change/sign-in", "note", 117, 9)], found
    for r in run["results"]:
        assert r["locations"][0]["physicalLocation"]["artifactLocation"]["uri"].endswith("new/config/DailyActivity/Config.xml"), r
        assert r["relatedLocations"][0]["physicalLocation"]["artifactLocation"]["uri"].endswith("old/config/DailyActivity/Config.xml"), r
    assert run["results"][1]["properties"] == {"detail": "the activity value, read from the role, reaches at most the sum of every row's RewardScore", "was": "claimable"}
    assert run["results"][3]["relatedLocations"][0]["physicalLocation"]["region"]["startLine"] == 112
elif sys.argv[2] == "broken":
    assert found == [("load-error", "error", 11, 9)], found
    old = run["results"][0]["relatedLocations"][0]
    assert old["physicalLocation"]["artifactLocation"]["uri"].endswith("old/config/DailyActivity/Config.xml") and "region" not in old["physicalLocation"]
    assert old["message"]["text"].startswith("players would lose every reward of this file (4 tiers, 5 sign-in rewards)"), old
else:
    assert found == [("repeated", "warning", 3, 1), ("never-claimable", "warning", 7, 1)], found
    assert run["results"][1]["properties"]["detail"].startswith("the game records tiers 1..4")
assert {r["id"] for r in run["tool"]["driver"]["rules"]} == {f[0] for f in found}
PY
python3 "$dir/sarif.py" "$dir/changes.sarif" changes || fail "the SARIF log of changes: $(cat "$dir/changes.sarif")"
python3 "$dir/sarif.py" "$dir/review.sarif" review || fail "the SARIF log of rewards lost: $(cat "$dir/review.sarif")"
# With the log on standard output, the review's lines go to standard error.
"$program" --compare "$dir/old" "$dir/new" --sarif - > "$dir/review-out.sarif" 2> "$dir/err"; [ $? -eq 4 ] || fail "rewards lost to - gave $?"
python3 "$dir/sarif.py" "$dir/review-out.sarif" review || fail "the SARIF log of rewards lost on standard output: $(cat "$dir/review-out.sarif")"
grep -q "can no longer be claimed.*\[unreachable\]" "$dir/err" || fail "the review beside SARIF on standard output: $(cat "$dir/err")"
python3 "$dir/sarif.py" "$dir/broken.sarif" broken || fail "the SARIF log of a file that does not load: $(cat "$dir/broken.sarif")"
"$program" --sarif - "$dir/game" > "$dir/findings.sarif" 2> "$dir/err"
python3 "$dir/sarif.py" "$dir/findings.sarif" advice || fail "advice as SARIF: $(cat "$dir/findings.sarif")"
grep -q "2 pieces of advice (1 more marked intended): the module loads it." "$dir/err" || fail "report beside SARIF: $(cat "$dir/err")"

dacheck "" 2> "$dir/err"; [ $? -eq 2 ] || fail "an empty GAME_DIR was checked"
if [ -w /dev/full ]; then
  "$program" "$sample" > /dev/full 2> "$dir/err"; [ $? -eq 1 ] || fail "a lost report passed"
  grep -q "the report could not be written" "$dir/err" || fail "full: $(cat "$dir/err")"
fi
dacheck -h 2> /dev/null; [ $? -eq 2 ] || fail "usage error is not 2"
dacheck --html 2> /dev/null; [ $? -eq 2 ] || fail "--html without PAGE is not 2"
echo "dacheck: ok"
