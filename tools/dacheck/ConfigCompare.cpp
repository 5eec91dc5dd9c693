#include "tools/dacheck/ConfigCompare.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "dailyactivity/ClaimLimits.h"

namespace dacheck {

namespace {

std::string Str(long long n) { return std::to_string(n); }

// Whether an entry can be claimed, and why not in players' terms and in the rules' own.
struct Reach {
    bool claimable = true;
    std::string why;     // "it needs 700 activity value, more than the 690 a whole day gives"
    std::string detail;  // role values and bits
};

long long DayOf(const DailyActivityConfig& config) { return std::max(0LL, DayMaximum(config)); }

Reach TierReach(int index, const _ActivityReward& tier, long long day) {
    Reach r;
    if (!claim::IsTier(index)) {
        r.claimable = false;
        r.why = "only tiers " + Str(claim::kFirstTier) + ".." + Str(claim::kLastTier) + " can be claimed";
        r.detail = "the game records tiers " + Str(claim::kFirstTier) + ".." + Str(claim::kLastTier) +
                   " as taken in role values " + Str(claim::TierKey(claim::kFirstTier)) + ".." +
                   Str(claim::TierKey(claim::kLastTier));
    } else if (tier.ActivityValue > day) {
        r.claimable = false;
        r.why = "it needs " + Str(tier.ActivityValue) + " activity value, more than the " + Str(day) + " a whole day gives";
        r.detail = "the activity value, read from the role, reaches at most the sum of every row's RewardScore";
    } else {
        r.why = "it needs " + Str(tier.ActivityValue) + " activity value, within the " + Str(day) + " a whole day gives";
    }
    return r;
}

Reach SignInReach(int index, const _SignInReward& reward) {
    Reach r;
    if (!claim::IsSignInReward(index)) {
        r.claimable = false;
        r.why = "only sign-in rewards " + Str(claim::kFirstSignInReward) + ".." + Str(claim::kLastSignInReward) +
                " can be claimed";
        r.detail = "the game records sign-in rewards " + Str(claim::kFirstSignInReward) + ".." +
                   Str(claim::kLastSignInReward) + " as taken in role values " +
                   Str(claim::SignInRewardKey(claim::kFirstSignInReward)) + ".." +
                   Str(claim::SignInRewardKey(claim::kLastSignInReward));
    } else if (reward.SignInNum > claim::kCountedDays) {
        r.claimable = false;
        r.why = "it needs " + Str(reward.SignInNum) + " sign-ins, and a month counts at most " + Str(claim::kCountedDays);
        r.detail = "the sign-in count reads days " + Str(claim::kFirstCountedDay) + ".." + Str(claim::kLastCountedDay) +
                   " of the month in role value " + Str(qrn::KeySignInFlags);
    } else {
        r.why = "it needs " + Str(reward.SignInNum) + " sign-ins";
    }
    return r;
}

Reach ItemReach(int index, int position) {
    Reach r;
    if (ItemClaimable(index, position)) return r;
    r.claimable = false;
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

std::string Items(const zor::vector<__int64>& ids) {
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + Str(ids[i]);
    return text.empty() ? "no items" : text;
}

std::string DescribeItem(const _SignInItemReward& item, const Names& names) {
    if (item.RewardType == 3) return Str(item.RewardItemNum) + " of item " + Str(item.RewardItemTemplateID);
    return Str(item.RewardValue) + " of " + names.Kind(item.RewardType);
}

std::string DescribeTier(const _ActivityReward& tier) {
    return "needs " + Str(tier.ActivityValue) + " activity value; gives " + Str(tier.RewardMoney) + " money, " +
           Str(tier.RewardBindMoney) + " bound money, " + Str(tier.RewardItemNum) + " of items " + Items(tier.RewardItemList);
}

class Comparer {
public:
    Comparer(const ConfigSide& before, const ConfigSide& after, const Names& names)
        : old_(*before.config), new_(*after.config), oldPlaces_(*before.places), newPlaces_(*after.places), names_(names),
          oldDay_(DayOf(old_)), newDay_(DayOf(new_)) {}

    std::vector<Change> Run() {
        Rows();
        DayMaximumChange();
        Tiers();
        SignIns();
        // Rewards lost first, then rewards won, then the rest in the new file's order (and what
        // is gone at the end, in the old file's).
        auto rank = [](const Change& c) { return c.kind == "unreachable" ? 0 : c.kind == "reachable" ? 1 : 2; };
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
    void Add(const char* kind, const std::string& message, Place place, Place oldPlace, const std::string& was = "",
             const std::string& detail = "") {
        changes_.push_back(Change{kind, message, detail, was, place, oldPlace});
    }

    void Rows() {
        std::map<std::pair<int, int>, int> before, after;
        for (const auto& row : old_.DailyActivities()) before[{row.first.Type, row.first.CompleteNum}] = row.second;
        for (const auto& row : new_.DailyActivities()) after[{row.first.Type, row.first.CompleteNum}] = row.second;
        auto at = [](const std::map<std::pair<int, int>, Place>& places, const std::pair<int, int>& key) {
            auto found = places.find(key);
            return found == places.end() ? Place{} : found->second;
        };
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
        for (const auto& row : before) {
            if (after.count(row.first)) continue;
            Add("row",
                "activity row removed: " + names_.Type(row.first.first) + " at " + Str(row.first.second) +
                    " completions gave " + Str(row.second) + " activity value",
                Place{}, at(oldPlaces_.daily, row.first));
        }
    }

    // The first row of a table, where the day's maximum is told.
    static Place FirstRow(const DailyActivityConfig::Places& places) {
        Place first;
        for (const auto& row : places.daily) {
            if (first.row == 0 || std::tie(row.second.row, row.second.column) < std::tie(first.row, first.column)) {
                first = row.second;
            }
        }
        return first;
    }

    void DayMaximumChange() {
        if (oldDay_ == newDay_) return;
        Add("day-maximum",
            "a whole day now gives " + Str(newDay_) + " activity value instead of " + Str(oldDay_) +
                " (every listed completion count reached)",
            FirstRow(newPlaces_), FirstRow(oldPlaces_), Str(oldDay_) + " a day");
    }

    void Tiers() {
        const auto before = ByIndex(old_.ActivityRewards());
        const auto after = ByIndex(new_.ActivityRewards());
        for (const auto& tier : after) {
            const std::string name = "tier " + Str(tier.first);
            const Place place = PlaceOf(newPlaces_.tiers, tier.first);
            const _ActivityReward& now = *tier.second;
            const Reach reach = TierReach(tier.first, now, newDay_);
            auto old = before.find(tier.first);
            if (old == before.end()) {
                Add(reach.claimable ? "reachable" : "tier",
                    name + " added: it " + DescribeTier(now) +
                        (reach.claimable ? "; players can claim it" : "; it can never be claimed: " + reach.why),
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
        for (const auto& tier : before) {
            if (after.count(tier.first)) continue;
            const Reach wasReach = TierReach(tier.first, *tier.second, oldDay_);
            Add(wasReach.claimable ? "unreachable" : "tier",
                "tier " + Str(tier.first) + " removed: it " + DescribeTier(*tier.second) +
                    (wasReach.claimable ? "; players could claim it and cannot now" : ""),
                Place{}, PlaceOf(oldPlaces_.tiers, tier.first), "", wasReach.detail);
        }
    }

    // A change of whether name can be claimed, with the reason of the side that cannot.
    void Claimability(const std::string& name, const Reach& was, const Reach& now, Place place, Place oldPlace) {
        if (was.claimable == now.claimable) return;
        if (!now.claimable) {
            Add("unreachable", name + " can no longer be claimed: " + now.why, place, oldPlace, "claimable", now.detail);
        } else {
            Add("reachable", name + " can now be claimed (" + now.why + "); before, " + was.why, place, oldPlace,
                "never claimable", was.detail);
        }
    }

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
                Add(reach.claimable ? "reachable" : "sign-in",
                    name + " added: it needs " + Str(now.SignInNum) + " sign-ins and gives " +
                        Str(static_cast<long long>(now.ItemRewardList.size())) + " items" +
                        (reach.claimable ? "" : "; it can never be claimed: " + reach.why),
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
            SignInItems(index, name, was, now, wasReach.claimable, reach.claimable);
        }
        for (const auto& reward : before) {
            if (after.count(reward.first)) continue;
            const Reach wasReach = SignInReach(reward.first, *reward.second);
            Add(wasReach.claimable ? "unreachable" : "sign-in",
                "sign-in reward " + Str(reward.first) + " removed: it needed " + Str(reward.second->SignInNum) + " sign-ins" +
                    (wasReach.claimable ? "; players could claim it and cannot now" : ""),
                Place{}, PlaceOf(oldPlaces_.signInRewards, reward.first), "", wasReach.detail);
        }
    }

    void SignInItems(int index, const std::string& reward, const _SignInReward& was, const _SignInReward& now,
                     bool rewardWas, bool rewardNow) {
        auto placeOf = [&](const DailyActivityConfig::Places& places, size_t position, Place fallback) {
            auto found = places.signInItems.find({index, static_cast<int>(position)});
            return found == places.signInItems.end() ? fallback : found->second;
        };
        const Place rewardPlace = PlaceOf(newPlaces_.signInRewards, index);
        const Place oldRewardPlace = PlaceOf(oldPlaces_.signInRewards, index);
        const size_t items = std::max(was.ItemRewardList.size(), now.ItemRewardList.size());
        for (size_t position = 0; position < items; ++position) {
            const int at = static_cast<int>(position);
            const std::string name = "item " + Str(at) + " of " + reward;
            const bool inNew = position < now.ItemRewardList.size(), inOld = position < was.ItemRewardList.size();
            const Place place = inNew ? placeOf(newPlaces_, position, rewardPlace) : Place{};
            const Place oldPlace = inOld ? placeOf(oldPlaces_, position, oldRewardPlace) : Place{};
            const Reach reach = ItemReach(index, at);
            if (!inOld) {
                const bool claimable = rewardNow && reach.claimable;
                Add(claimable ? "reachable" : "sign-in",
                    name + " added: it gives " + DescribeItem(now.ItemRewardList[position], names_) +
                        (claimable || !rewardNow ? "" : "; it can never be claimed: " + reach.why),
                    place, oldPlace, "", reach.detail);
                continue;
            }
            if (!inNew) {
                const bool claimable = rewardWas && reach.claimable;
                Add(claimable ? "unreachable" : "sign-in",
                    name + " removed: it gave " + DescribeItem(was.ItemRewardList[position], names_) +
                        (claimable ? "; players could claim it and cannot now" : ""),
                    place, oldPlace, "", reach.detail);
                continue;
            }
            const _SignInItemReward& a = was.ItemRewardList[position];
            const _SignInItemReward& b = now.ItemRewardList[position];
            if (a.RewardType == b.RewardType && a.RewardValue == b.RewardValue && a.RewardItemTemplateID == b.RewardItemTemplateID &&
                a.RewardItemNum == b.RewardItemNum) {
                continue;
            }
            std::string message;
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
    std::vector<Change> changes_;
};

}  // namespace

std::vector<Change> Compare(const ConfigSide& before, const ConfigSide& after, const Names& names) {
    if (!before.config || !after.config || !before.places || !after.places) return {};
    return Comparer(before, after, names).Run();
}

int CompareStatus(const std::vector<Change>& changes) {
    int status = kNoChange;
    for (const Change& change : changes) {
        if (change.kind == "unreachable") return kUnreachable;
        status = kChanges;
    }
    return status;
}

}  // namespace dacheck
