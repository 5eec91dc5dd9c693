/*
 * Renders the daily activity checker's report as one HTML page with its style inlined. WritePage
 * writes a verdict header, then the errors and advice (for a comparison, the changes for players
 * first), then, only when the file loads, an activity grid, a tier ladder and a sign-in month, and
 * last the file's text line by line. Links in every section point at the #line-N anchors that
 * Source gives each line, including lines named past the text's end. ChangePage builds the
 * PageInput that WritePage reads from a comparison's two sides and review; that input keeps
 * pointers into its arguments, so they must outlive it.
 */
#include "tools/dacheck/ConfigPage.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "dailyactivity/ClaimLimits.h"

namespace dacheck {

// Written verbatim into each page's head by WritePage.
const char* const kPageMark = "<meta name=\"generator\" content=\"dacheck\">";

namespace {

std::string Str(long long n) { return std::to_string(n); }

// Covers every class the sections below write. Ladder depends on the ladder's geometry: each rung
// is a 150px label, a flexible track, then a 380px reward column with 12px left padding. So the
// axis keeps 392px on the right, and day marks sit at 150px + (100% - 542px) × fraction, where 542
// = 150 + 392. Changing one of these widths means changing those numbers in Ladder too.
const char* const kStyle = R"(
body{font-family:"DejaVu Sans",Arial,sans-serif;margin:0 auto;padding:0 24px 40px;color:#1d2430;max-width:1232px;box-sizing:border-box}
h1{font-size:22px;margin:20px 0 4px}h2{font-size:18px;margin:30px 0 10px;border-bottom:1px solid #c9ced6;padding-bottom:4px}
.file{color:#556;margin:0 0 10px;overflow-wrap:anywhere}
.verdict{padding:8px 12px;font-weight:bold;border-radius:4px}.ok{background:#e1f3e1}.fail{background:#fadcdc}
ol.notes{padding-left:24px}ol.notes li{margin:4px 0;overflow-wrap:anywhere}li.error{color:#9b1111}li.warning{color:#6e4a00}
.kind{font-weight:bold}.none{color:#556}
.scroll{overflow-x:auto;max-width:100%}
table{border-collapse:collapse;font-size:13px}
table.grid td,table.grid th{border:1px solid #c9ced6;padding:2px 7px;text-align:right;white-space:nowrap}
table.grid th{background:#f1f3f6}table.grid td.empty{background:#fafafa}
.legend{font-size:13px;color:#556;margin:4px 0 10px}
.rung{display:flex;align-items:center;margin:5px 0;font-size:13px}
.rung .label{width:150px;flex:none}.rung .track{position:relative;flex:1;height:22px;background:#eef0f3;border-radius:3px}
.rung .bar{position:absolute;left:0;top:0;bottom:0;background:#5d93cf;border-radius:3px}
.rung .value{position:absolute;right:4px;top:3px;font-size:12px}
.rung .reward{width:380px;flex:none;padding-left:12px;overflow-wrap:anywhere}
.never .bar{background:repeating-linear-gradient(45deg,#b5b5b5 0 6px,#dedede 6px 12px)}
.never .label,.never .reward{color:#8a8a8a;text-decoration:line-through}
.beyond .bar{background:#d9a441}
.tiers{position:relative}.daymark{position:absolute;top:-4px;bottom:-4px;border-left:2px dashed #b03a2e;z-index:1}
.daymark span{position:absolute;top:-16px;left:4px;font-size:11px;color:#b03a2e;white-space:nowrap}
.detail{color:#556}.kind-tag{background:#6e7a8a}
.bad{border:1px solid #b03a2e;color:#b03a2e;font-size:10px;padding:0 1px;margin:0 1px;border-radius:2px}
.tag{display:inline-block;font-size:11px;padding:0 5px;border-radius:3px;background:#8a8a8a;color:#fff;text-decoration:none;margin-left:6px}
.axis{display:flex;justify-content:space-between;margin-left:150px;margin-right:392px;font-size:11px;color:#556}
table.month{table-layout:fixed;width:100%}
table.month th,table.month td{border:1px solid #c9ced6;text-align:center;padding:2px 0;font-size:12px;overflow:hidden}
table.month th.name,table.month td.name{width:150px;text-align:left;padding-left:6px}
table.month .short{background:#fff0c2}
table.month td.upto{background:#dce8f6}table.month td.reached{background:#5d93cf;color:#fff;font-weight:bold}
table.month tr.never td.upto{background:#eeeeee}table.month tr.never td.reached{background:#9a9a9a}
table.month tr.items td{text-align:left;padding:2px 6px 6px;border-top:none;overflow-wrap:anywhere}
.item{display:inline-block;margin:2px 10px 2px 0}.item.never{color:#8a8a8a;text-decoration:line-through}
.source{font-family:"DejaVu Sans Mono",monospace;font-size:12px;border:1px solid #c9ced6}
.line{display:flex}.line .no{width:56px;flex:none;text-align:right;padding-right:8px;color:#8a8a8a;user-select:none}
.line code{white-space:pre-wrap;overflow-wrap:anywhere;min-width:0;flex:1}
.line.marked{background:#ffe083}.line.marked.error{background:#f7b9b9}.line.marked.changed{background:#cfe8d4}
.was{display:block;color:#6b3d00;font-size:11px;white-space:normal}
.oldmark{position:absolute;top:-4px;bottom:-4px;border-left:2px dotted #6e7a8a;z-index:1}
.oldmark span{position:absolute;bottom:-16px;left:4px;font-size:11px;color:#6e7a8a;white-space:nowrap}
.track .before{position:absolute;top:0;bottom:0;border-left:3px solid #1d2430}
ol.changes li.lost{color:#9b1111}ol.changes li.reachable{color:#1f6b2c}ol.changes li{margin:4px 0;overflow-wrap:anywhere}
.tag.lost{background:#b03a2e}.tag.won{background:#2f8a46}
a{color:#1a5fb4}
)";

// Points at the id="line-N" anchor that Source writes for row N. A place with row 0 or less has no
// line, so it gets no link at all rather than a dead one.
std::string LineLink(const DailyActivityConfig::Place& place) {
    if (place.row <= 0) return std::string();
    return "<a class=\"to-line\" href=\"#line-" + Str(place.row) + "\">line " + Str(place.row) + "</a>";
}

// Lists notes in the order given, styled as error or advice. A note with a row links to its line,
// a note without one says "(no line)", and the detail shows only with explain.
void Notes(std::ostream& out, const PageInput& in) {
    out << "<section id=\"notes\"><h2>Errors and advice</h2>\n";
    if (in.notes.empty()) {
        out << "<p class=\"none\">None: the file loads without a word, and every configured reward can be claimed.</p>\n";
    } else {
        out << "<ol class=\"notes\">\n";
        for (const Note& note : in.notes) {
            out << "<li class=\"" << (note.error ? "error" : "warning") << "\"><span class=\"kind\">"
                << (note.error ? "error" : "advice") << "</span> ";
            if (note.place.row > 0) {
                out << "<a class=\"note-link\" href=\"#line-" << note.place.row << "\">line " << note.place.row
                    << ", column " << note.place.column << "</a>";
            } else {
                out << "(no line)";
            }
            out << ": " << Escape(note.message);
            if (in.explain && !note.detail.empty()) out << " <span class=\"detail\">(" << Escape(note.detail) << ")</span>";
            if (!note.kind.empty()) out << " <span class=\"tag kind-tag\">" << Escape(note.kind) << "</span>";
            out << "</li>\n";
        }
        out << "</ol>\n";
    }
    // Advice the file marked as intended is not in in.notes; only its count arrives here, so the
    // reader knows something was hidden.
    if (in.silenced > 0) {
        out << "<p class=\"legend\">" << in.silenced
            << " piece(s) of advice marked intended in the file (<code>&lt;!-- dacheck: intended KIND --&gt;</code>) are not shown.</p>\n";
    }
    out << "</section>\n";
}

// Builds a Type × CompleteNum table. The columns are the distinct completion counts of all rows,
// sorted ascending by the set. If two rows share a (Type, CompleteNum) key, the later one
// overwrites the earlier in scores. The heading counts distinct keys.
void ActivityGrid(std::ostream& out, const DailyActivityConfig& config, const Names& names) {
    std::set<int> counts;
    std::map<std::pair<int, int>, int> scores;
    for (const auto& row : config.DailyActivities()) {
        counts.insert(row.first.CompleteNum);
        scores[{row.first.Type, row.first.CompleteNum}] = row.second;
    }
    out << "<section id=\"activity\"><h2>Activity value per completion (" << scores.size() << " rows)</h2>\n"
        << "<p class=\"legend\">The activity value (RewardScore) an activity type earns when it reaches a completion "
           "count (CompleteNum).</p>\n<div class=\"scroll\"><table class=\"grid\"><tr><th>Type \\ CompleteNum</th>";
    for (int count : counts) out << "<th>" << count << "</th>";
    out << "</tr>\n";
    // Rows are drawn for types 0 to 22 only. A row whose Type lies outside that range counts in
    // the heading but appears in no table row.
    for (int type = 0; type <= 22; ++type) {
        const std::string name = names.TypeName(type);
        out << "<tr><th>" << type << (name.empty() ? "" : " " + Escape(name)) << "</th>";
        // Both the map keys and the columns ascend, so one forward walk per type finds each cell.
        // Example: columns {1,3,5} and entries (2,1)=10, (2,5)=30. Column 1 matches and gives 10.
        // For column 3 the walk steps past (2,1) to (2,5), which is no match, so the cell is
        // empty. Column 5 then matches and gives 30.
        auto it = scores.lower_bound({type, 0});
        for (int count : counts) {
            while (it != scores.end() && it->first.first == type && it->first.second < count) ++it;
            if (it != scores.end() && it->first.first == type && it->first.second == count) {
                out << "<td>" << it->second << "</td>";
            } else {
                out << "<td class=\"empty\"></td>";
            }
        }
        out << "</tr>\n";
    }
    out << "</table></div></section>\n";
}

// Draws each tier as a bar scaled to a shared maximum, top. With an old configuration it also
// marks the old day's maximum, the value each tier needed before, and tiers that are new.
void Ladder(std::ostream& out, const DailyActivityConfig& config, const DailyActivityConfig::Places& places,
            const DailyActivityConfig* old) {
    const std::map<int, const _ActivityReward*> tiers = ByIndex(config.ActivityRewards());
    const long long day = DayMaximum(config);
    // The floor of 1 keeps the divisions below from dividing by zero when the day's maximum is 0
    // or negative and every tier value is 0 or less. Example: day 120 and tiers 50 and 200 give
    // top 200, so tier 50 fills 25% and the day mark sits at fraction 0.6.
    long long top = std::max(1LL, day);
    for (const auto& tier : tiers) top = std::max<long long>(top, tier.second->ActivityValue);
    // A comparison also shows the old file's day's maximum and the values its tiers needed.
    std::map<int, int> oldValues;
    // -1 matches DayMaximum's "no activity rows" case, so without an old file the old mark below
    // is never drawn.
    long long oldDay = -1;
    if (old) {
        oldDay = DayMaximum(*old);
        // The old values widen top too, so an old mark or an old bar position never falls past the
        // track's end.
        top = std::max(top, oldDay);
        for (const auto& tier : old->ActivityRewards()) {
            oldValues[tier.first] = tier.second.ActivityValue;
            top = std::max<long long>(top, tier.second.ActivityValue);
        }
    }
    out << "<section id=\"tiers\"><h2>Activity reward tiers (" << tiers.size() << ")</h2>\n"
        << "<p class=\"legend\">Each tier on the activity-value axis: a player may claim it once the activity value "
           "reaches its bar's end. Tiers "
        << claim::kFirstTier << ".." << claim::kLastTier << " can be claimed; struck-through tiers never. ";
    if (day >= 0) {
        out << "The dashed line is the most a whole day can give: " << day
            << ", every listed completion count reached (the sum of every row's RewardScore).";
    } else {
        out << "The file lists no activity rows: what a day can give is not known.";
    }
    // The axis labels are 0, top / 2 in integer division, and top. Example: top 201 gives a middle
    // label of 100.
    out << "</p>\n<div class=\"axis\"><span>0</span><span>" << top / 2 << "</span><span>" << top << "</span></div>\n"
        << "<div class=\"tiers\">";
    if (day >= 0) {
        // The day mark is drawn only when the day's maximum is known. 542 is explained with the
        // style.
        out << "<div class=\"daymark\" id=\"day-maximum\" style=\"left:calc(150px + (100% - 542px) * " << static_cast<double>(day) / top
            << ")\"><span>a whole day: " << day << "</span></div>";
    }
    // The old mark is drawn only when the old maximum is known and differs from the new one, so an
    // unchanged maximum gets one line.
    if (old && oldDay >= 0 && oldDay != day) {
        out << "<div class=\"oldmark\" id=\"old-day-maximum\" style=\"left:calc(150px + (100% - 542px) * "
            << static_cast<double>(oldDay) / top << ")\"><span>before: " << oldDay << "</span></div>";
    }
    for (const auto& tier : tiers) {
        const _ActivityReward& r = *tier.second;
        const bool never = !claim::IsTier(tier.first);
        const bool beyond = day >= 0 && r.ActivityValue > day;
        // A negative ActivityValue draws as an empty bar. Only values above top could overflow it,
        // and top already covers every value.
        const double percent = 100.0 * std::max(0, r.ActivityValue) / static_cast<double>(top);
        out << "<div class=\"rung" << (never ? " never" : "") << (beyond ? " beyond" : "") << "\" id=\"tier-" << tier.first
            << "\"><div class=\"label\">Index " << tier.first << (never ? " <span class=\"tag\">never claimable</span>" : "")
            << (beyond ? " <span class=\"tag\">beyond a day</span>" : "")
            << "</div><div class=\"track\"><div class=\"bar\" style=\"width:" << percent << "%\"></div>";
        auto was = oldValues.find(tier.first);
        // A tier counts as moved when it is absent from the old file or needs a different value.
        // The "before" notch needs an old value, so a new tier only gets "(new)".
        const bool moved = old && (was == oldValues.end() || was->second != r.ActivityValue);
        if (moved && was != oldValues.end()) {
            out << "<div class=\"before\" title=\"needed before: " << was->second << "\" style=\"left:"
                << 100.0 * std::max(0, was->second) / static_cast<double>(top) << "%\"></div>";
        }
        out << "<span class=\"value\">" << r.ActivityValue;
        if (moved) out << (was == oldValues.end() ? " (new)" : " (was " + Str(was->second) + ")");
        out << "</span></div><div class=\"reward\">money " << r.RewardMoney << ", bound money "
            << r.RewardBindMoney << ", items ";
        for (size_t i = 0; i < r.RewardItemList.size(); ++i) out << (i ? ", " : "") << r.RewardItemList[i];
        out << " &times; " << r.RewardItemNum << " " << LineLink(PlaceOf(places.tiers, tier.first)) << "</div></div>\n";
    }
    out << "</div></section>\n";
}

// A name from names wins and is escaped. Otherwise kinds 0 to 2 read as an amount and 3 as an
// item, and any other kind is "unknown kind". The same kind 3 is what Month treats as an item with
// a template and a count.
std::string KindName(int type, const Names& names) {
    const std::string name = names.KindName(type);
    if (!name.empty()) return Escape(name) + " (kind " + Str(type) + ")";
    switch (type) {
        case 0:
        case 1:
        case 2: return "amount (kind " + Str(type) + ")";
        case 3: return "item";
        default: return "unknown kind";
    }
}

// Lays each sign-in reward out over a month's days, with a second row for its items and notes. In
// a comparison it also tags the months the reward stopped or started being reached in.
void Month(std::ostream& out, const DailyActivityConfig& config, const DailyActivityConfig::Places& places,
           const Names& names, const DailyActivityConfig* old) {
    const std::map<int, const _SignInReward*> rewards = ByIndex(config.SignInRewards());
    const int last = claim::kLastCountedDay;
    out << "<section id=\"signin\"><h2>Sign-in rewards on a month (" << rewards.size() << ")</h2>\n"
        << "<p class=\"legend\">Each reward is reached on the day its sign-in count (SignInNum) is; the count reads days "
        << claim::kFirstCountedDay << ".." << last << ". Days 29, 30 and 31 (shaded) are not in every month. Rewards "
        << claim::kFirstSignInReward << ".." << claim::kLastSignInReward
        << " can be claimed, each item on its own; struck-through ones never.</p>\n";
    if (rewards.empty()) {
        out << "<p class=\"none\">The file lists no sign-in reward.</p></section>\n";
        return;
    }
    out << "<table class=\"month\"><tr><th class=\"name\">sign-ins</th>";
    // The columns run from day 1 to claim::kLastCountedDay. Days after 28 are shaded because some
    // months lack them.
    for (int day = 1; day <= last; ++day) {
        out << "<th class=\"day" << (day > 28 ? " short" : "") << "\"" << (day > 28 ? " title=\"not in every month\"" : "")
            << ">" << day << "</th>";
    }
    out << "</tr>\n";
    for (const auto& reward : rewards) {
        const int index = reward.first;
        const _SignInReward& r = *reward.second;
        const bool never = !SignInRewardClaimable(index, r);
        out << "<tr class=\"reward" << (never ? " never" : "") << "\" id=\"signin-" << index << "\"><td class=\"name\">Index "
            << index << ": " << r.SignInNum << (never ? " <span class=\"tag\">never</span>" : "") << "</td>";
        // A comparison marks the months the reward is no longer reached in, and those it now is.
        Months lost = 0, won = 0;
        if (old && old->HasSignInReward(index)) {
            const Months was = SignInMonths(index, old->GetSignInReward(index)), now = SignInMonths(index, r);
            lost = was & ~now;
            won = now & ~was;
        }
        for (int day = 1; day <= last; ++day) {
            // Cells before the reward's day read "upto", the day itself "reached" with a star, and
            // later days "after". A SignInNum of 0 or less makes every cell "after"; one past the
            // last day makes every cell "upto".
            const char* cls = day < r.SignInNum ? "upto" : day == r.SignInNum ? "reached" : "after";
            out << "<td class=\"" << cls << (day > 28 ? " short" : "") << "\">" << (day == r.SignInNum ? "&#9733;" : "")
                << "</td>";
        }
        // The items row spans the name column plus all day columns, hence last + 1.
        out << "</tr>\n<tr class=\"items" << (never ? " never" : "") << "\"><td colspan=\"" << last + 1 << "\">";
        if (r.SignInNum > last) out << "needs " << r.SignInNum << " sign-ins: past the month's last day. ";
        const std::string months = MonthsTooShort(r.SignInNum);
        if (!months.empty()) out << "Not reached in: " << months << ". ";
        if (lost) out << "<span class=\"tag lost\">no longer in " << MonthNames(lost) << "</span> ";
        if (won) out << "<span class=\"tag won\">now also in " << MonthNames(won) << "</span> ";
        if (r.ItemRewardList.empty()) out << "<span class=\"none\">no items</span>";
        for (size_t i = 0; i < r.ItemRewardList.size(); ++i) {
            const _SignInItemReward& item = r.ItemRewardList[i];
            // An item is struck through when its whole reward is never claimable or the claim
            // rules refuse that item's position. Its place is looked up by (reward index, item
            // position).
            const bool itemNever = never || !ItemClaimable(index, static_cast<int>(i));
            auto place = places.signInItems.find({index, static_cast<int>(i)});
            out << "<span class=\"item" << (itemNever ? " never" : "") << "\">item " << i << ": " << KindName(item.RewardType, names);
            if (item.RewardType == 3) {
                out << " " << item.RewardItemTemplateID << " &times; " << item.RewardItemNum;
            } else {
                out << " " << item.RewardValue;
            }
            if (place != places.signInItems.end()) out << " " << LineLink(place->second);
            out << "</span>";
        }
        out << " " << LineLink(PlaceOf(places.signInRewards, index)) << "</td></tr>\n";
    }
    out << "</table></section>\n";
}

// Marks each line that carries a note or a change. An error marks its line more strongly than
// advice, and each change on a line is written under it with what the old file had there.
void Source(std::ostream& out, const PageInput& in) {
    // Lines with notes, marked; errors more strongly. A comparison's changes, marked with what
    // they were.
    std::map<int, bool> marked;
    for (const Note& note : in.notes) {
        // Several notes on one row are ORed together, so one error among them marks the line as an
        // error.
        if (note.place.row > 0) marked[note.place.row] = marked[note.place.row] || note.error;
    }
    std::map<int, std::vector<const Change*>> changed;
    if (in.compare) {
        for (const Change& change : *in.compare) {
            if (change.place.row <= 0) continue;
            changed[change.place.row].push_back(&change);
            // emplace never overwrites, so a change on a line that already has an error note keeps
            // the error flag.
            marked.emplace(change.place.row, false);
        }
    }
    auto classes = [&](int row, bool error) {
        std::string c = " marked";
        if (changed.count(row)) c += " changed";
        if (error) c += " error";
        return c;
    };
    auto was = [&](int row) {
        std::string text;
        auto found = changed.find(row);
        if (found == changed.end()) return text;
        for (const Change* change : found->second) {
            text += "<span class=\"was\">" + Escape(change->message) +
                    (change->was.empty() ? std::string() : " &mdash; was: " + Escape(change->was)) + "</span>";
        }
        return text;
    };
    out << "<section id=\"file\"><h2>The file</h2>\n<p class=\"legend\">" << EncodingName(in.source.encoding)
        << (in.source.declared.empty() ? " text" : " text (declared " + Escape(in.source.declared) + ")")
        << "; bytes that do not decode are shown boxed.</p>\n<div class=\"source\">";
    const std::vector<Line> lines = DecodeLines(in.source);
    int row = 0;
    for (const Line& line : lines) {
        ++row;
        auto mark = marked.find(row);
        out << "<div class=\"line" << (mark != marked.end() ? classes(row, mark->second) : std::string()) << "\" id=\"line-"
            << row << "\"><span class=\"no\">" << row << "</span><code>";
        for (const Piece& piece : line) {
            if (!piece.undecodable) {
                out << Escape(piece.text);
                continue;
            }
            // Each byte that does not decode is shown as two hex digits in its own box. The cast
            // to unsigned char keeps bytes of 0x80 and above from printing as negative values.
            for (const char byte : piece.text) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(byte));
                out << "<span class=\"bad\" title=\"a byte that is no " << EncodingName(in.source.encoding) << " text\">"
                    << hex << "</span>";
            }
        }
        out << was(row) << "</code></div>\n";
    }
    // Lines named past the end of the text (a place at the end of an unterminated last line).
    for (auto mark = marked.upper_bound(row); mark != marked.end(); ++mark) {
        out << "<div class=\"line" << classes(mark->first, mark->second) << "\" id=\"line-" << mark->first
            << "\"><span class=\"no\">" << mark->first << "</span><code>" << was(mark->first) << "</code></div>\n";
    }
    out << "</div></section>\n";
}

// Called only when in.compare is set (see WritePage), which the dereference in the branch below
// relies on. A comparison that was not made takes priority over an empty list of changes.
void Changes(std::ostream& out, const PageInput& in) {
    out << "<section id=\"changes\"><h2>Changes for players</h2>\n";
    if (!in.notCompared.empty()) {
        out << "<p class=\"none\">Not compared: the module would not start with this file.</p>\n";
    } else if (in.compare->empty()) {
        out << "<p class=\"none\">None: every player meets the same rewards under the same rules.</p>\n";
    } else {
        out << "<ol class=\"changes notes\">\n";
        for (const Change& change : *in.compare) {
            out << "<li class=\"" << Escape(change.kind) << (change.lost ? " lost" : "") << "\"><span class=\"kind\">"
                << Escape(change.kind) << "</span> ";
            if (change.place.row > 0) {
                out << "<a class=\"note-link\" href=\"#line-" << change.place.row << "\">line " << change.place.row
                    << ", column " << change.place.column << "</a>";
            } else {
                // A change with no row in the new file is something removed, so it names its line
                // in the old file instead of linking.
                out << "(gone: line " << change.oldPlace.row << " of the old file)";
            }
            out << ": " << Escape(change.message);
            if (in.explain && !change.detail.empty()) out << " <span class=\"detail\">(" << Escape(change.detail) << ")</span>";
            if (!change.was.empty()) out << " <span class=\"detail\">was: " << Escape(change.was) << "</span>";
            out << "</li>\n";
        }
        out << "</ol>\n";
    }
    out << "</section>\n";
}

}  // namespace

// Turns a comparison into page input. The resulting PageInput points at review.changes, names and
// the sides' configurations, so those must outlive the page input.
PageInput ChangePage(const ConfigSide& before, const ConfigSide& after, const ChangeReview& review, const Names& names,
                     bool explain) {
    PageInput in;
    in.fileName = after.file;
    if (after.source) in.source = *after.source;
    in.loads = after.unreadable.empty() && after.loads;
    in.explain = explain;
    if (!in.loads) {
        // A new file that does not load is reported as one finding. at(0) throws std::out_of_range
        // if the review holds none, rather than reading past the end.
        const Finding& error = review.findings.at(0);
        in.notes.push_back(Note{true, error.message, Place{error.line, error.column}, "", ""});
        // This summary doubles as the flag Changes and WritePage test: a non-empty notCompared
        // means nothing was compared.
        in.notCompared = review.summary;
    }
    in.config = after.config;
    in.places = after.places;
    in.names = &names;
    // The pointer is set even when nothing was compared, so WritePage still takes the comparison
    // path for this page.
    in.compare = &review.changes;
    in.oldFileName = before.file;
    in.oldConfig = before.config;
    return in;
}

// Escapes the five characters that are special in HTML text and in quoted attribute values. A NUL
// becomes the replacement character U+FFFD, so the text can go into element content or into
// attributes quoted with " or '.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '\0': out += "&#65533;"; break;
            default: out += c;
        }
    }
    return out;
}

// Counts errors, treats every other note as advice, and picks one verdict. A comparison reports
// its changes, or why nothing was compared. Otherwise the verdict is failure to load, failure
// under strict while advice exists, or success.
void WritePage(std::ostream& out, const PageInput& in) {
    int errors = 0;
    for (const Note& note : in.notes) errors += note.error ? 1 : 0;
    const size_t advice = in.notes.size() - static_cast<size_t>(errors);
    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">" << kPageMark
        << "<meta name=\"viewport\" content=\"width=device-width\"><title>Daily activity configuration: "
        << Escape(in.fileName) << "</title><style>" << kStyle << "</style></head>\n<body>\n"
        << "<header id=\"verdict\"><h1>Daily activity configuration" << (in.compare ? ": a change" : "")
        << "</h1><p class=\"file\">" << Escape(in.fileName);
    if (in.compare) out << " against " << Escape(in.oldFileName);
    out << "</p>\n";
    int unreachable = 0;
    if (in.compare) {
        for (const Change& change : *in.compare) unreachable += change.lost ? 1 : 0;
    }
    if (in.compare && in.loads) {
        if (in.compare->empty()) {
            out << "<p class=\"verdict ok\">No change for players.</p>\n";
        } else if (unreachable > 0) {
            out << "<p class=\"verdict fail\">" << in.compare->size() << " change(s) for players; " << unreachable
                << " make(s) a reward that could be claimed unreachable.</p>\n";
        } else {
            out << "<p class=\"verdict ok\">" << in.compare->size() << " change(s) for players.</p>\n";
        }
    } else if (in.compare) {
        out << "<p class=\"verdict fail\">" << Escape(in.notCompared) << "</p>\n";
    } else if (!in.loads) {
        out << "<p class=\"verdict fail\">The module would not start with this file: " << errors
            << " error(s); it stops at the first one.</p>\n";
    } else if (in.strict && advice > 0) {
        out << "<p class=\"verdict fail\">The module loads this file, but --strict fails on its " << advice
            << " piece(s) of advice below.</p>\n";
    } else {
        out << "<p class=\"verdict ok\">The module loads this file";
        if (advice > 0) out << "; " << advice << " piece(s) of advice below";
        out << ".</p>\n";
    }
    out << "</header>\n";
    if (in.compare) {
        Changes(out, in);
        // In a comparison the notes section appears only when there are notes, such as the load
        // error ChangePage adds. Without a comparison it always appears and may say "None".
        if (!in.notes.empty()) Notes(out, in);
    } else {
        Notes(out, in);
    }
    // An empty Names stands in when no names were given, so the sections below can always take a
    // reference.
    const Names none;
    const Names& names = in.names ? *in.names : none;
    // The grid, ladder and month need a loaded configuration and its places. Only a comparison
    // passes the old configuration on, so a plain check never draws old marks.
    if (in.loads && in.config && in.places) {
        ActivityGrid(out, *in.config, names);
        Ladder(out, *in.config, *in.places, in.compare ? in.oldConfig : nullptr);
        Month(out, *in.config, *in.places, names, in.compare ? in.oldConfig : nullptr);
    }
    Source(out, in);
    out << "</body></html>\n";
}

}  // namespace dacheck
