// What a new daily activity configuration changes for players against an old one, in their
// terms: activity rows, tiers, sign-in rewards and their items, the day's maximum, and first of
// all which rewards could be claimed before and cannot now (or the reverse). Both files are
// compared as the module loads them, so what no player can notice (comments, blanks, the order
// of attributes, a row moved within its section) is no change.
#pragma once

#include <string>
#include <vector>

#include "dailyactivity/DailyActivityConfig.h"
#include "tools/dacheck/ConfigAdvice.h"

namespace dacheck {

// One loaded side of a comparison: what a collecting load kept (as far as the file loads).
struct ConfigSide {
    const DailyActivityConfig* config = nullptr;
    const DailyActivityConfig::Places* places = nullptr;
    bool loads = false;  // the module would start with it
};

struct Change {
    // "unreachable" (a reward claimable before is not now), "reachable" (the reverse), "row",
    // "tier", "sign-in", "day-maximum".
    std::string kind;
    std::string message;  // one line, in players' terms
    std::string detail;   // the claim rules' own terms, for a change of reachability
    std::string was;      // what the old file had there, for the page ("" for an addition)
    Place place;          // in the new file; row 0 when the thing is gone from it
    Place oldPlace;       // in the old file; row 0 when it is new
};

// Reachability changes first (those that make a reward unreachable before the others), then
// the rest in the order of the new file (what is gone, at its old place, after).
std::vector<Change> Compare(const ConfigSide& before, const ConfigSide& after, const Names& names);

// Exit statuses of dacheck --compare.
constexpr int kNoChange = 0;
constexpr int kChanges = 3;
constexpr int kUnreachable = 4;  // a reward that could be claimed can no longer be
int CompareStatus(const std::vector<Change>& changes);

}  // namespace dacheck
