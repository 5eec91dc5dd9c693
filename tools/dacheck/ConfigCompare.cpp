/*
 * Compares two versions of a daily-activity configuration and reports, in players' terms, what
 * changed: activity rows and their values, the activity value a whole day can give, reward tiers,
 * sign-in rewards and their items, and entries the module leaves out. Compare builds a Comparer
 * over the two sides. Its Run walks each table in turn, appends Change records through Add, then
 * sorts them so that lost rewards come first. The Reach helpers decide whether an entry can be
 * claimed: each gives the months it can be claimed in and a reason in players' and in the rules'
 * terms. ReviewChange wraps Compare: it handles old or new files that cannot be read or loaded,
 * turns each change into a text line and a Finding, and sets a summary and a status.
 */
#include "tools/dacheck/ConfigCompare.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "dailyactivity/ClaimLimits.h"

namespace dacheck {

namespace {

std::string Str(long long n) { return std::to_string(n); }

// In which months an entry can be claimed (a tier: every month or none), and why not in
// players' terms and in the rules' own.
struct Reach {
    // Starts claimable in every month; each helper sets months to 0 in the cases where the entry
    // cannot be claimed.
    Months months = kEveryMonth;
    std::string why;     // "it needs 700 activity value, more than the 690 a whole day gives"
    std::string detail;  // role values and bits
    bool claimable() const { return months != 0; }
};

// "every month", or the months named.
std::string MonthsText(Months months) { return months == kEveryMonth ? "every month" : MonthNames(months); }

// Clamped at 0, so a negative DayMaximum counts as a day giving nothing; every comparison and
// message below uses this clamped value.
long long DayOf(const DailyActivityConfig& config) { return std::max(0LL, DayMaximum(config)); }

// The cases are checked in order. An index outside claim's tier range is never claimable, whatever
// it needs. A tier needing more activity value than day gives is never claimable. Any other tier
// stays claimable every month, so a tier's months are only ever kEveryMonth or 0. Example: with
// day 690, a tier at index 1 needing 700 takes the second case.
Reach TierReach(int index, const _ActivityReward& tier, long long day) {
    Reach r;
    if (!claim::IsTier(index)) {
        r.months = 0;
        r.why = "only tiers " + Str(claim::kFirstTier) + ".." + Str(claim::kLastTier) + " can be claimed";
        r.detail = "the game records tiers " + Str(claim::kFirstTier) + ".." + Str(claim::kLastTier) +
                   " as taken in role values " + Str(claim::TierKey(claim::kFirstTier)) + ".." +
                   Str(claim::TierKey(claim::kLastTier));
    } else if (tier.ActivityValue > day) {
        r.months = 0;
        r.why = "it needs " + Str(tier.ActivityValue) + " activity value, more than the " + Str(day) + " a whole day gives";
        r.detail = "the activity value, read from the role, reaches at most the sum of every row's RewardScore";
    } else {
        r.why = "it needs " + Str(tier.ActivityValue) + " activity value, within the " + Str(day) + " a whole day gives";
    }
    return r;
}

// Works like TierReach, but the sign-in count is checked against claim::kCountedDays. Within that
// count, SignInMonths picks the months, so unlike a tier a sign-in reward can be claimable in some
// months only.
Reach SignInReach(int index, const _SignInReward& reward) {
    Reach r;
    if (!claim::IsSignInReward(index)) {
        r.months = 0;
        r.why = "only sign-in rewards " + Str(claim::kFirstSignInReward) + ".." + Str(claim::kLastSignInReward) +
                " can be claimed";
        r.detail = "the game records sign-in rewards " + Str(claim::kFirstSignInReward) + ".." +
                   Str(claim::kLastSignInReward) + " as taken in role values " +
                   Str(claim::SignInRewardKey(claim::kFirstSignInReward)) + ".." +
                   Str(claim::SignInRewardKey(claim::kLastSignInReward));
    } else if (reward.SignInNum > claim::kCountedDays) {
        r.months = 0;
        r.why = "it needs " + Str(reward.SignInNum) + " sign-ins, and a month counts at most " + Str(claim::kCountedDays);
        r.detail = "the sign-in count reads days " + Str(claim::kFirstCountedDay) + ".." + Str(claim::kLastCountedDay) +
                   " of the month in role value " + Str(qrn::KeySignInFlags);
    } else {
        // This is the only branch of either helper that can yield part of the year, which
        // Claimability then reports month by month.
        r.months = SignInMonths(index, reward);
        r.why = "it needs " + Str(reward.SignInNum) + " sign-ins";
        r.detail = "the sign-in count reads the days of the month signed in, in role value " + Str(qrn::KeySignInFlags) +
                   ": at most as many as the month has days";
    }
    return r;
}

// An item of a reward claimable in rewardMonths.
Reach ItemReach(int index, int position, Months rewardMonths) {
    Reach r;
    r.months = rewardMonths;
    // ItemClaimable decides from the reward index and the item position alone. When it holds, the
    // item shares its reward's months, including 0 when the reward itself is never claimable; in
    // that case why stays empty.
    if (ItemClaimable(index, position)) return r;
    r.months = 0;
    // Within the sign-in range, an item is unclaimable only because of its position: it is
    // recorded in bit position plus one of the reward's role value.
    if (!claim::IsSignInReward(index)) {
        r.why = "its reward can never be claimed";
    } else {
        r.why = "a sign-in reward records at most " + Str(claim::kLastRecordableItem + 1) + " items (0.." +
                Str(claim::kLastRecordableItem) + ") as taken";
        r.detail = "its bit " + Str(position + 1) + " lies outside the " + Str(claim::kValueBits) + " bits of role value " +
                   Str(claim::SignInRewardKey(index));
    }
    return r;
}

// Joins the ids with commas. Tiers compares item lists through this text, so two lists count as
// different exactly when their ids or their order differ.
std::string Items(const zor::vector<__int64>& ids) {
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + Str(ids[i]);
    return text.empty() ? "no items" : text;
}

std::string DescribeItem(const _SignInItemReward& item, const Names& names) {
    // Type 3 is told as a count of an item template; any other type is told as a value of the kind
    // Names gives for that type.
    if (item.RewardType == 3) return Str(item.RewardItemNum) + " of item " + Str(item.RewardItemTemplateID);
    return Str(item.RewardValue) + " of " + names.Kind(item.RewardType);
}

std::string DescribeTier(const _ActivityReward& tier) {
    return "needs " + Str(tier.ActivityValue) + " activity value; gives " + Str(tier.RewardMoney) + " money, " +
           Str(tier.RewardBindMoney) + " bound money, " + Str(tier.RewardItemNum) + " of items " + Items(tier.RewardItemList);
}

// Holds both configs, their places and both day maxima, and collects changes in changes_. Each
// table method appends to that list, so a second call of Run would repeat every change.
class Comparer {
public:
    // Both configs and both places are dereferenced here; Compare returns early when any is null.
    // oldDay_ and newDay_ read old_ and new_, which works because those members are declared
    // before them. The old side's left-out entries are kept only as the set of kinds for each
    // table and key. The new side's are copied, then indexed by pointers into that copy; emplace
    // keeps the first entry of a repeated key.
    Comparer(const ConfigSide& before, const ConfigSide& after, const Names& names)
        : old_(*before.config), new_(*after.config), oldPlaces_(*before.places), newPlaces_(*after.places), names_(names),
          oldDay_(DayOf(old_)), newDay_(DayOf(new_)) {
        if (before.review) {
            for (const LeftOut& left : before.review->leftOut) oldLeftOut_[{left.table, left.key}].insert(left.kind);
        }
        if (after.review) newLeftOut_ = after.review->leftOut;
        for (const LeftOut& left : newLeftOut_) leftOutByKey_.emplace(std::make_pair(left.table, left.key), &left);
    }

    // The order matters. Rows, Tiers and SignIns report an entry the module leaves out in place of
    // its removal and mark it in reported_. LeftOutBesides must therefore run last, so it reports
    // only the remaining entries.
    std::vector<Change> Run() {
        Rows();
        DayMaximumChange();
        Tiers();
        SignIns();
        LeftOutBesides();
        // Rewards lost first, then rewards won, then the rest in the new file's order (and what
        // is gone at the end, in the old file's).
        auto rank = [](const Change& c) { return c.lost ? 0 : c.kind == "reachable" ? 1 : 2; };
        // stable_sort keeps changes with equal keys in the order they were added. Within a rank,
        // changes still in the new file (row nonzero) come before those gone, each ordered by row
        // then column of its new or old place. Example: a lost tier at new 12:3 sorts before a
        // reachable row at 5:1, and a removed row at old 8:1 sorts after a changed row at new
        // 40:1.
        std::stable_sort(changes_.begin(), changes_.end(), [&](const Change& a, const Change& b) {
            auto key = [&](const Change& c) {
                const bool gone = c.place.row == 0;
                const Place& at = gone ? c.oldPlace : c.place;
                return std::make_tuple(rank(c), gone, at.row, at.column);
            };
            return key(a) < key(b);
        });
        return changes_;
    }

private:
    // Fields go in the order kind, message, detail, was, place, oldPlace, stood and lost. stood
    // starts empty and is set by callers on removals. lost is true only for kind "unreachable";
    // ReportLeftOut sets it separately. The reference points into changes_ and is valid only until
    // the next Add, so callers set stood at once.
    Change& Add(const char* kind, const std::string& message, Place place, Place oldPlace, const std::string& was = "",
                const std::string& detail = "") {
        changes_.push_back(Change{kind, message, detail, was, place, oldPlace, Place{}, std::string(kind) == "unreachable"});
        return changes_.back();
    }

    // Where each entry gone from the new file stood in it: the new place of the nearest entry
    // before it in the old file that the new file keeps, else the new file's section of its kind,
    // else the root element.
    template <class Key>
    std::map<Key, Place> Stood(const std::map<Key, Place>& before, const std::map<Key, Place>& after,
                               const char* section) const {
        // Old keys are sorted by their old row and column, so "before it" means above it in the
        // old file. Example: old A at 3, B at 5, C at 7; the new file keeps A at 4 and C at 9. B
        // is gone and stood at 4, the new place of A.
        std::vector<std::pair<std::pair<int, int>, Key>> order;
        for (const auto& entry : before) order.push_back({{entry.second.row, entry.second.column}, entry.first});
        std::sort(order.begin(), order.end());
        // A gone entry above every kept one stands at the section, or at the root when the new
        // file has no such section.
        Place last = SectionOf(section);
        std::map<Key, Place> stood;
        for (const auto& entry : order) {
            auto kept = after.find(entry.second);
            if (kept != after.end()) {
                last = kept->second;
            } else {
                stood[entry.second] = last;
            }
        }
        return stood;
    }
    Place SectionOf(const char* section) const {
        auto found = newPlaces_.sections.find(section);
        return found != newPlaces_.sections.end() ? found->second : newPlaces_.root;
    }

    // The new file's entry of key that the module leaves out, reported in place of its removal
    // (lost when players could claim it before); null when there is none.
    const LeftOut* LeftOutOf(DailyActivityConfig::Table table, std::pair<int, int> key) {
        // Only the first left-out entry of each table and key is found, as indexed in the
        // constructor.
        auto found = leftOutByKey_.find({table, key});
        return found == leftOutByKey_.end() ? nullptr : found->second;
    }
    // The entry is reported at its new place alongside its old one, and was reads "claimable" only
    // when it is lost. Kind "left-out" makes Add leave lost false, so lost is set here. Marking
    // the entry in reported_ keeps LeftOutBesides from reporting it again.
    void ReportLeftOut(const LeftOut& left, const std::string& name, Place oldPlace, bool lost) {
        Change& change = Add("left-out", name + " left out: " + left.reason + (lost ? "; players could claim it and cannot now" : ""),
                             left.place, oldPlace, lost ? "claimable" : "");
        change.lost = lost;
        reported_.insert(&left);
    }
    // The new file's other entries left out, unless the old file left out the same for the same
    // reason.
    void LeftOutBesides() {
        for (const LeftOut& left : newLeftOut_) {
            if (reported_.count(&left)) continue;
            auto before = oldLeftOut_.find({left.table, left.key});
            // Skipped only when the old file left out the same table and key for the same kind; a
            // different kind is reported again.
            if (before != oldLeftOut_.end() && before->second.count(left.kind)) continue;
            std::string name;
            switch (left.table) {
                case DailyActivityConfig::Table::Daily:
                    name = "activity row " + names_.Type(left.key.first) + " at " + Str(left.key.second) + " completions";
                    break;
                case DailyActivityConfig::Table::Tier: name = "tier " + Str(left.key.first); break;
                case DailyActivityConfig::Table::SignIn: name = "sign-in reward " + Str(left.key.first); break;
            }
            // These entries have no old place, so they always cite the new file.
            Add("left-out", name + " left out: " + left.reason, left.place, Place{});
            reported_.insert(&left);
        }
    }

    // Rows are keyed by Type and CompleteNum. If two rows share a key, the later one's value is
    // kept, so duplicates count once.
    void Rows() {
        std::map<std::pair<int, int>, int> before, after;
        for (const auto& row : old_.DailyActivities()) before[{row.first.Type, row.first.CompleteNum}] = row.second;
        for (const auto& row : new_.DailyActivities()) after[{row.first.Type, row.first.CompleteNum}] = row.second;
        // A missing key gives an empty Place with row 0, which everywhere here means "not in this
        // file".
        auto at = [](const std::map<std::pair<int, int>, Place>& places, const std::pair<int, int>& key) {
            auto found = places.find(key);
            return found == places.end() ? Place{} : found->second;
        };
        // Walks the new rows: a key missing from the old rows is added, and a key with another
        // value is changed. Rows equal on both sides give no change.
        for (const auto& row : after) {
            const std::string what = names_.Type(row.first.first) + " at " + Str(row.first.second) + " completions";
            auto old = before.find(row.first);
            if (old == before.end()) {
                Add("row", "activity row added: " + what + " gives " + Str(row.second) + " activity value",
                    at(newPlaces_.daily, row.first), Place{});
            } else if (old->second != row.second) {
                Add("row", what + " now gives " + Str(row.second) + " activity value instead of " + Str(old->second),
                    at(newPlaces_.daily, row.first), at(oldPlaces_.daily, row.first), Str(old->second) + " activity value");
            }
        }
        const auto stood = Stood(oldPlaces_.daily, newPlaces_.daily, "DailyActivity");
        for (const auto& row : before) {
            if (after.count(row.first)) continue;
            const std::string what = names_.Type(row.first.first) + " at " + Str(row.first.second) + " completions";
            // A row the new file still has but the module leaves out is reported as left-out,
            // never as lost, because rows grant no reward by themselves.
            if (const LeftOut* left = LeftOutOf(DailyActivityConfig::Table::Daily, row.first)) {
                ReportLeftOut(*left, "activity row " + what, at(oldPlaces_.daily, row.first), false);
                continue;
            }
            // A removed row has no new place; stood tells where it would have been in the new
            // file.
            Add("row", "activity row removed: " + what + " gave " + Str(row.second) + " activity value", Place{},
                at(oldPlaces_.daily, row.first))
                .stood = at(stood, row.first);
        }
    }

    // The first row of a table, where the day's maximum is told.
    static Place FirstRow(const DailyActivityConfig::Places& places) {
        Place first;
        for (const auto& row : places.daily) {
            // The first candidate is taken while first.row is 0; after that, std::tie compares
            // row, then column. The result is empty when the table has no rows.
            if (first.row == 0 || std::tie(row.second.row, row.second.column) < std::tie(first.row, first.column)) {
                first = row.second;
            }
        }
        return first;
    }

    void DayMaximumChange() {
        // Only the clamped values are compared, so a change between two negative maxima is not
        // reported.
        if (oldDay_ == newDay_) return;
        Add("day-maximum",
            "a whole day now gives " + Str(newDay_) + " activity value instead of " + Str(oldDay_) +
                " (every listed completion count reached)",
            FirstRow(newPlaces_), FirstRow(oldPlaces_), Str(oldDay_) + " a day")
            .stood = SectionOf("DailyActivity");
    }

    // Each tier of the new file is either added or compared with the old tier of the same index. A
    // change in claimability is reported before the field changes. Tiers gone from the new file
    // follow, as left-out or removed.
    void Tiers() {
        const auto before = ByIndex(old_.ActivityRewards());
        const auto after = ByIndex(new_.ActivityRewards());
        for (const auto& tier : after) {
            const std::string name = "tier " + Str(tier.first);
            const Place place = PlaceOf(newPlaces_.tiers, tier.first);
            const _ActivityReward& now = *tier.second;
            // The new tier is judged against the new day maximum and the old one against the old.
            // A change to the rows alone can therefore move a tier across the line: a tier needing
            // 700 is claimable with a 700 day and unclaimable with a 690 day.
            const Reach reach = TierReach(tier.first, now, newDay_);
            auto old = before.find(tier.first);
            if (old == before.end()) {
                // An added tier counts as won (kind "reachable") only when players can claim it.
                Add(reach.claimable() ? "reachable" : "tier",
                    name + " added: it " + DescribeTier(now) +
                        (reach.claimable() ? "; players can claim it" : "; it can never be claimed: " + reach.why),
                    place, Place{}, "", reach.detail);
                continue;
            }
            const _ActivityReward& was = *old->second;
            const Place oldPlace = PlaceOf(oldPlaces_.tiers, tier.first);
            const Reach wasReach = TierReach(tier.first, was, oldDay_);
            Claimability(name, wasReach, reach, place, oldPlace);
            if (now.ActivityValue != was.ActivityValue) {
                Add("tier", name + " now needs " + Str(now.ActivityValue) + " activity value instead of " + Str(was.ActivityValue),
                    place, oldPlace, Str(was.ActivityValue) + " activity value");
            }
            if (now.RewardMoney != was.RewardMoney) {
                Add("tier", name + " now gives " + Str(now.RewardMoney) + " money instead of " + Str(was.RewardMoney), place,
                    oldPlace, Str(was.RewardMoney) + " money");
            }
            if (now.RewardBindMoney != was.RewardBindMoney) {
                Add("tier", name + " now gives " + Str(now.RewardBindMoney) + " bound money instead of " + Str(was.RewardBindMoney),
                    place, oldPlace, Str(was.RewardBindMoney) + " bound money");
            }
            if (Items(now.RewardItemList) != Items(was.RewardItemList)) {
                Add("tier", name + " now gives items " + Items(now.RewardItemList) + " instead of " + Items(was.RewardItemList),
                    place, oldPlace, "items " + Items(was.RewardItemList));
            }
            if (now.RewardItemNum != was.RewardItemNum) {
                Add("tier", name + " now gives " + Str(now.RewardItemNum) + " of its items instead of " + Str(was.RewardItemNum),
                    place, oldPlace, Str(was.RewardItemNum) + " of its items");
            }
        }
        const auto stood = Stood(oldPlaces_.tiers, newPlaces_.tiers, "ActivityReward");
        for (const auto& tier : before) {
            if (after.count(tier.first)) continue;
            const Reach wasReach = TierReach(tier.first, *tier.second, oldDay_);
            const Place oldPlace = PlaceOf(oldPlaces_.tiers, tier.first);
            // Tiers are keyed in the left-out index by their index with 0 as the second part;
            // sign-in rewards are keyed the same way.
            if (const LeftOut* left = LeftOutOf(DailyActivityConfig::Table::Tier, {tier.first, 0})) {
                ReportLeftOut(*left, "tier " + Str(tier.first), oldPlace, wasReach.claimable());
                continue;
            }
            // Removing a tier that was claimable is a loss, so the kind "unreachable" sets lost.
            Add(wasReach.claimable() ? "unreachable" : "tier",
                "tier " + Str(tier.first) + " removed: it " + DescribeTier(*tier.second) +
                    (wasReach.claimable() ? "; players could claim it and cannot now" : ""),
                Place{}, oldPlace, "", wasReach.detail)
                .stood = PlaceOf(stood, tier.first);
        }
    }

    // A change of the months in which name can be claimed, with the reason of the side that
    // cannot: months lost are named, and so are months won by what could be claimed before.
    void Claimability(const std::string& name, const Reach& was, const Reach& now, Place place, Place oldPlace) {
        // Months are bit sets: lost holds months claimable before but not now, won the reverse.
        // When months are both lost and won, only the loss is reported. Tiers only ever go between
        // every month and none, so for a tier a loss always takes the first branch. The second
        // branch, naming some months, is reached only by sign-in rewards.
        const Months lost = was.months & ~now.months, won = now.months & ~was.months;
        if (lost && !now.claimable()) {
            Add("unreachable", name + " can no longer be claimed: " + now.why, place, oldPlace, "claimable", now.detail);
        } else if (lost) {
            Add("unreachable",
                name + " can no longer be claimed in " + MonthNames(lost) + ": " + now.why + ", more than those months have days",
                place, oldPlace, "claimable in " + MonthsText(was.months), now.detail);
        } else if (won && !was.claimable()) {
            Add("reachable", name + " can now be claimed (" + now.why + "); before, " + was.why, place, oldPlace,
                "never claimable", was.detail);
        } else if (won) {
            Add("reachable", name + " can now be claimed in " + MonthNames(won) + " too (" + now.why + "); before, " + was.why,
                place, oldPlace, "claimable in " + MonthsText(was.months), was.detail);
        }
    }

    // Same walk as Tiers, except that each kept reward also compares its items, one position at a
    // time.
    void SignIns() {
        const auto before = ByIndex(old_.SignInRewards());
        const auto after = ByIndex(new_.SignInRewards());
        for (const auto& reward : after) {
            const int index = reward.first;
            const std::string name = "sign-in reward " + Str(index);
            const Place place = PlaceOf(newPlaces_.signInRewards, index);
            const _SignInReward& now = *reward.second;
            const Reach reach = SignInReach(index, now);
            auto old = before.find(index);
            if (old == before.end()) {
                Add(reach.claimable() ? "reachable" : "sign-in",
                    name + " added: it needs " + Str(now.SignInNum) + " sign-ins and gives " +
                        Str(static_cast<long long>(now.ItemRewardList.size())) + " items" +
                        (reach.claimable() ? "" : "; it can never be claimed: " + reach.why),
                    place, Place{}, "", reach.detail);
                continue;
            }
            const _SignInReward& was = *old->second;
            const Place oldPlace = PlaceOf(oldPlaces_.signInRewards, index);
            const Reach wasReach = SignInReach(index, was);
            Claimability(name, wasReach, reach, place, oldPlace);
            if (now.SignInNum != was.SignInNum) {
                Add("sign-in", name + " now needs " + Str(now.SignInNum) + " sign-ins instead of " + Str(was.SignInNum), place,
                    oldPlace, Str(was.SignInNum) + " sign-ins");
            }
            // Passes both sides' months, so each item is judged claimable exactly when its reward
            // is and ItemClaimable allows its position.
            SignInItems(index, name, was, now, wasReach.months, reach.months);
        }
        const auto stood = Stood(oldPlaces_.signInRewards, newPlaces_.signInRewards, "SignInReward");
        for (const auto& reward : before) {
            if (after.count(reward.first)) continue;
            const Reach wasReach = SignInReach(reward.first, *reward.second);
            const Place oldPlace = PlaceOf(oldPlaces_.signInRewards, reward.first);
            const std::string name = "sign-in reward " + Str(reward.first);
            if (const LeftOut* left = LeftOutOf(DailyActivityConfig::Table::SignIn, {reward.first, 0})) {
                ReportLeftOut(*left, name, oldPlace, wasReach.claimable());
                continue;
            }
            Add(wasReach.claimable() ? "unreachable" : "sign-in",
                name + " removed: it needed " + Str(reward.second->SignInNum) + " sign-ins" +
                    (wasReach.claimable() ? "; players could claim it and cannot now" : ""),
                Place{}, oldPlace, "", wasReach.detail)
                .stood = PlaceOf(stood, reward.first);
        }
    }

    void SignInItems(int index, const std::string& reward, const _SignInReward& was, const _SignInReward& now,
                     Months rewardWas, Months rewardNow) {
        // An item with no recorded place falls back to its reward's place.
        auto placeOf = [&](const DailyActivityConfig::Places& places, size_t position, Place fallback) {
            auto found = places.signInItems.find({index, static_cast<int>(position)});
            return found == places.signInItems.end() ? fallback : found->second;
        };
        const Place rewardPlace = PlaceOf(newPlaces_.signInRewards, index);
        const Place oldRewardPlace = PlaceOf(oldPlaces_.signInRewards, index);
        // Walks up to the longer list. A position only in the new list is added, one only in the
        // old list is removed, and one in both is compared field by field.
        const size_t items = std::max(was.ItemRewardList.size(), now.ItemRewardList.size());
        for (size_t position = 0; position < items; ++position) {
            const int at = static_cast<int>(position);
            const std::string name = "item " + Str(at) + " of " + reward;
            const bool inNew = position < now.ItemRewardList.size(), inOld = position < was.ItemRewardList.size();
            const Place place = inNew ? placeOf(newPlaces_, position, rewardPlace) : Place{};
            const Place oldPlace = inOld ? placeOf(oldPlaces_, position, oldRewardPlace) : Place{};
            if (!inOld) {
                const Reach reach = ItemReach(index, at, rewardNow);
                Add(reach.claimable() ? "reachable" : "sign-in",
                    name + " added: it gives " + DescribeItem(now.ItemRewardList[position], names_) +
                        (reach.claimable() || !rewardNow ? "" : "; it can never be claimed: " + reach.why),
                    place, oldPlace, "", reach.detail);
                continue;
            }
            if (!inNew) {
                const Reach reach = ItemReach(index, at, rewardWas);
                const size_t kept = now.ItemRewardList.size();
                Add(reach.claimable() ? "unreachable" : "sign-in",
                    name + " removed: it gave " + DescribeItem(was.ItemRewardList[position], names_) +
                        (reach.claimable() ? "; players could claim it and cannot now" : ""),
                    place, oldPlace, "", reach.detail)
                    .stood = kept ? placeOf(newPlaces_, kept - 1, rewardPlace) : rewardPlace;
                continue;
            }
            const _SignInItemReward& a = was.ItemRewardList[position];
            const _SignInItemReward& b = now.ItemRewardList[position];
            // All four fields are equal, so this position gives no change.
            if (a.RewardType == b.RewardType && a.RewardValue == b.RewardValue && a.RewardItemTemplateID == b.RewardItemTemplateID &&
                a.RewardItemNum == b.RewardItemNum) {
                continue;
            }
            std::string message;
            // Same template on both sides, so the old side is told by its count alone. Example: "5
            // of item 1001 instead of 3".
            if (a.RewardType == 3 && b.RewardType == 3 && a.RewardItemTemplateID == b.RewardItemTemplateID) {
                message = name + " now gives " + DescribeItem(b, names_) + " instead of " + Str(a.RewardItemNum);
            } else {
                message = name + " now gives " + DescribeItem(b, names_) + " instead of " + DescribeItem(a, names_);
            }
            Add("sign-in", message, place, oldPlace, DescribeItem(a, names_));
        }
    }

    const DailyActivityConfig& old_;
    const DailyActivityConfig& new_;
    const DailyActivityConfig::Places& oldPlaces_;
    const DailyActivityConfig::Places& newPlaces_;
    const Names& names_;
    const long long oldDay_, newDay_;
    using TableKey = std::pair<DailyActivityConfig::Table, std::pair<int, int>>;
    std::map<TableKey, std::set<std::string>> oldLeftOut_;  // why each entry the old file leaves out is
    // An owned copy: leftOutByKey_ and reported_ point into it, so it must not change after the
    // constructor.
    std::vector<LeftOut> newLeftOut_;
    std::map<TableKey, const LeftOut*> leftOutByKey_;  // the first of each key
    // Left-out entries already reported, so LeftOutBesides skips them.
    std::set<const LeftOut*> reported_;
    std::vector<Change> changes_;
};

}  // namespace

std::vector<Change> Compare(const ConfigSide& before, const ConfigSide& after, const Names& names) {
    // Without a config and places on both sides there is nothing to compare, so no changes are
    // returned.
    if (!before.config || !after.config || !before.places || !after.places) return {};
    return Comparer(before, after, names).Run();
}

namespace {

std::string At(const std::string& file, Place place) {
    // "file:row:column", or just the file when the place is empty (row 0).
    return place.row > 0 ? file + ":" + Str(place.row) + ":" + Str(place.column) : file;
}

std::string Plural(size_t n, const char* one, const char* many) { return Str(static_cast<long long>(n)) + " " + (n == 1 ? one : many); }

// What players would lose if the module did not start: the rewards of side they can claim.
std::string EveryReward(const ConfigSide& side) {
    // A side that cannot be read or loaded, or has no config, gives empty text. So does a side
    // with nothing claimable, and callers then add no loss note. Example: 2 claimable tiers and no
    // claimable sign-in reward give "2 tiers, 0 sign-in rewards".
    if (!side.unreadable.empty() || !side.loads || !side.config) return std::string();
    const long long day = DayOf(*side.config);
    size_t tiers = 0, rewards = 0;
    for (const auto& tier : side.config->ActivityRewards()) tiers += TierReach(tier.first, tier.second, day).claimable() ? 1 : 0;
    for (const auto& reward : side.config->SignInRewards()) rewards += SignInReach(reward.first, reward.second).claimable() ? 1 : 0;
    if (tiers + rewards == 0) return std::string();
    return Plural(tiers, "tier", "tiers") + ", " + Plural(rewards, "sign-in reward", "sign-in rewards");
}

}  // namespace

// A new file that cannot be read or loaded ends the review with one error finding. Otherwise an
// old file that cannot be read or loaded is reported, then compared, and each change becomes a
// line and a finding. The status is taken from the changes only while it is still kNoChange, so a
// kUnreadable set for the old file is kept.
ChangeReview ReviewChange(const ConfigSide& before, const ConfigSide& after, const Names& names, bool explain) {
    ChangeReview review;
    // Each finding cites the new file; old-file positions go in its old fields. The returned
    // pointer is valid only until the next push, so callers use it at once.
    auto finding = [&](const std::string& rule, const char* level, const std::string& message, Place place) {
        Finding f;
        f.rule = rule;
        f.level = level;
        f.message = message;
        f.file = after.file;
        f.line = place.row;
        f.column = place.column;
        review.findings.push_back(f);
        return &review.findings.back();
    };

    // A new file the module would not start with: its first error, and what players would lose.
    if (!after.unreadable.empty() || !after.loads) {
        const bool unreadable = !after.unreadable.empty();
        // The load error comes from the new side's review when it has one; otherwise a note is
        // made from the read error, with an empty place.
        const Note error = unreadable || !after.review ? Note{true, after.unreadable, Place{}, "", ""} : after.review->loadError;
        review.lines.push_back(At(after.file, error.place) + ": error: " + error.message);
        Finding* f = finding(unreadable ? "unreadable" : "load-error", "error", error.message, error.place);
        // What players would lose is counted on the old side, since that is what they have now.
        const std::string lost = EveryReward(before);
        review.summary = after.file + ": the module would not start with it";
        if (!lost.empty()) {
            review.summary += ": players would lose every reward of " + before.file + " (" + lost + ")";
            f->oldFile = before.file;
            f->oldNote = "players would lose every reward of this file (" + lost + "): the module would not start with the new one";
        }
        review.summary += ".";
        review.status = kUnreadable;
        return review;
    }

    // An old file that cannot be read or does not parse is compared as an empty one; one that does
    // not load, entry by entry without the entries in error.
    if (!before.unreadable.empty()) {
        review.lines.push_back(before.file + ": error: " + before.unreadable);
        finding("unreadable", "error", "the old file " + before.file + ": " + before.unreadable, Place{})->oldFile = before.file;
        review.status = kUnreadable;
    } else if (!before.loads && before.review) {
        for (const Note& note : before.review->notes) {
            // Only error notes are reported; each finding carries the note's old-file position and
            // no new place.
            if (!note.error) continue;
            review.lines.push_back(At(before.file, note.place) + ": error: " + note.message);
            Finding* f = finding("load-error", "error", "the old file " + before.file + ": " + note.message, Place{});
            f->oldFile = before.file;
            f->oldLine = note.place.row;
            f->oldColumn = note.place.column;
        }
        // A parsed old file has a root place, so its entries can still be compared; without one it
        // counts as empty.
        const bool parsed = before.places && before.places->root.row > 0;
        review.lines.push_back(before.file + ": the module would not start with it; " +
                               (parsed ? "compared entry by entry, without the entries in error." : "compared as an empty file."));
    }

    ConfigSide old = before;
    const DailyActivityConfig none;
    const DailyActivityConfig::Places nowhere;
    // An unreadable old side is swapped for the empty local config and places, which outlive
    // Compare. Compare therefore always has an old side, and every new entry counts as added.
    if (!before.unreadable.empty()) old = ConfigSide{before.file, before.unreadable, &none, &nowhere, nullptr, nullptr, false};
    review.changes = Compare(old, after, names);
    size_t lost = 0;
    for (const Change& change : review.changes) {
        // A gone change cites the old file, then names where it stood in the new file.
        const bool gone = change.place.row == 0;
        std::string line = At(gone ? before.file : after.file, gone ? change.oldPlace : change.place) + ": change: " + change.message;
        if (explain && !change.detail.empty()) line += " (" + change.detail + ")";
        line += " [" + change.kind + "]";
        if (gone) line += " (" + At(after.file, change.stood) + ")";
        review.lines.push_back(line);
        lost += change.lost ? 1 : 0;
        // Lost changes are warnings and the rest are notes; a gone change is placed where it stood
        // in the new file.
        Finding* f = finding("change/" + change.kind, change.lost ? "warning" : "note", change.message, gone ? change.stood : change.place);
        f->detail = change.detail;
        f->was = change.was;
        // The old-file position is filled in only when the change has one.
        if (change.oldPlace.row > 0) {
            f->oldFile = before.file;
            f->oldLine = change.oldPlace.row;
            f->oldColumn = change.oldPlace.column;
        }
    }
    if (review.changes.empty()) {
        review.summary = after.file + ": no change for players against " + before.file + ".";
    } else {
        review.summary = after.file + ": " + Plural(review.changes.size(), "change", "changes") + " for players against " + before.file;
        if (lost > 0) review.summary += ", " + Str(static_cast<long long>(lost)) + " of them " + (lost == 1 ? "makes" : "make") + " a reward unreachable";
        review.summary += ".";
    }
    // Status only moves from kNoChange; see CompareStatus for the order of precedence.
    if (review.status == kNoChange) review.status = CompareStatus(review.changes);
    return review;
}

int CompareStatus(const std::vector<Change>& changes) {
    int status = kNoChange;
    // Returns kUnreachable at the first change that loses a reward; otherwise any change gives
    // kChanges, and none gives kNoChange.
    for (const Change& change : changes) {
        if (change.lost) return kUnreachable;
        status = kChanges;
    }
    return status;
}

}  // namespace dacheck
