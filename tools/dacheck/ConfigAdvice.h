// Advice for designers on a daily activity configuration: what the module takes without a word
// but is likely a mistake (names it does not know, values that are no plain numbers, values a row
// keeps from another, rewards that give nothing), and what the claim rules will do with the file
// (rewards no player can ever claim, rewards some months never reach, tiers out of order, tiers
// above what a day can give). The module loads such files as they are and never says a word.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "dailyactivity/DailyActivityConfig.h"
#include "tools/dacheck/ConfigSource.h"

class TiXmlDocument;
class TiXmlElement;

namespace dacheck {

// One piece of advice, at the place of what it is about. kind: its short name, by which a
// designer marks it intended; detail: the rules' own terms (role values, bits), shown on
// request; never: the entry can never be claimed by any player.
struct Advice {
    std::string kind;
    std::string message;
    std::string detail;
    Place place;
    bool never = false;
};

// An error, the module's own warning, or a piece of advice (kind set).
struct Note {
    bool error = false;
    std::string message;  // without the loader's "Warning:" mark
    DailyActivityConfig::Place place;
    std::string kind;
    std::string detail;  // the rules' own terms, shown with explain
};

// The game's names for activity types and reward kinds, from the string table "DailyActivity"
// beside the configuration (keys ActivityType_<type>, RewardKind_<kind>); numbers where it has
// none.
class Names {
public:
    // Reads GAME_DIR/config/StringTable/DailyActivity.xml, if there is one.
    void Load(const std::string& gameDir);
    void SetType(int type, const std::string& name) { types_[type] = name; }
    void SetKind(int kind, const std::string& name) { kinds_[kind] = name; }
    // "Type 5 (Arena)", or "Type 5".
    std::string Type(int type) const;
    // "RewardType 3 (Item)", or "RewardType 3".
    std::string Kind(int kind) const;
    // The bare name, or "".
    std::string TypeName(int type) const;
    std::string KindName(int kind) const;

private:
    std::map<int, std::string> types_, kinds_;
};

// What the claim rules will do with a configuration that loads.
std::vector<Advice> ClaimAdvice(const DailyActivityConfig& config, const DailyActivityConfig::Places& places,
                                const Names& names);

// An entry that stands in the file but that the module leaves out (a tier without item ids, one
// replaced by a later entry of the same key, one in a section the loader does not read), with
// why in the words of the file's own review.
struct LeftOut {
    DailyActivityConfig::Table table = DailyActivityConfig::Table::Daily;
    std::pair<int, int> key;  // (Type, CompleteNum), or (Index, 0)
    Place place;
    std::string reason;
    std::string kind;  // the advice that says why
};

// What the module takes without a word from a document that parses: names it does not know,
// content it does not read, values that are no plain numbers or stand without quotes, values a
// row keeps from another, rewards that give nothing or look wrong. scan (of the same text) tells
// the quoting; an empty one tells nothing. leftOut, when given, gets the entries of sections the
// loader does not read (read as the section their name is nearest to).
std::vector<Advice> DocumentAdvice(const TiXmlDocument& document, const TagScan& scan, const Names& names,
                                   std::vector<LeftOut>* leftOut = nullptr);

// The most activity value a day can give: every listed completion count reached, each row's
// RewardScore counted once. -1 when the table has no row.
long long DayMaximum(const DailyActivityConfig& config);
// Tiers that need more than a whole day can give.
std::vector<Advice> DayAdvice(const DailyActivityConfig& config, const DailyActivityConfig::Places& places);

// The marks "<!-- dacheck: intended KIND... -->" in a document: before the root element, for the
// whole file; elsewhere, for the element that follows the comment and everything in it.
struct Intentions {
    std::set<std::string> wholeFile;
    std::map<std::pair<int, int>, std::set<std::string>> at;  // by (row, column) of what they cover
    bool Covers(const Advice& advice) const;
};
Intentions ReadIntentions(const TiXmlDocument& document);

// Every error and piece of advice on a file, in the order of the file: the loader's problems
// (from a collecting load: clean tells whether it loaded), what the document and the claim rules
// advise, less what the file marks intended (counted in silenced). An unclosed element of a
// text that does not parse is named where it opens.
struct Review {
    std::vector<Note> notes;
    int silenced = 0;
    Note loadError;                // the error the module stops at (message "": none)
    std::vector<LeftOut> leftOut;  // marked intended or not, in the order of the file
};
Review ReviewFile(const SourceText& source, const std::vector<DailyActivityConfig::Problem>& problems, bool clean,
                  const DailyActivityConfig& config, const DailyActivityConfig::Places& places, const Names& names);

// Whether a sign-in reward or an item can ever be claimed, by the claim rules' limits (a tier:
// claim::IsTier).
bool SignInRewardClaimable(int index, const _SignInReward& reward);
bool ItemClaimable(int index, int position);
// The months too short for a sign-in reward needing signInNum sign-ins, named ("" when every
// month reaches it, and when no month does: more sign-ins than counted days).
std::string MonthsTooShort(int signInNum);
// The months of a year as a set of bits from January's, February in it twice: in common years
// (28 days) and in leap years (29).
using Months = unsigned;
constexpr Months kEveryMonth = (1u << 13) - 1;
// The months with at least signInNum days, in which a count of signInNum sign-ins is reached.
Months MonthsReaching(int signInNum);
// The months in which a sign-in reward can be claimed (none when it never can).
Months SignInMonths(int index, const _SignInReward& reward);
// "February, April, June": February alone when both of its years are in, else "February of
// common years" or "February of leap years".
std::string MonthNames(Months months);

// The known name nearest to name (by letters changed, added, removed or swapped; letter case
// counts little), or "" when none is near.
std::string Nearest(const std::string& name, const std::vector<std::string>& known);

// A table's entries in the order of their Index.
template <class Table>
std::map<int, const typename Table::mapped_type*> ByIndex(const Table& table) {
    std::map<int, const typename Table::mapped_type*> sorted;
    for (const auto& entry : table) sorted[entry.first] = &entry.second;
    return sorted;
}
// Where the entry of key stands; row 0 when unknown.
Place PlaceOf(const std::map<int, Place>& places, int key);

}  // namespace dacheck
