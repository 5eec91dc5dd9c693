// What a new daily activity configuration changes for players against an old one, in their
// terms: activity rows, tiers, sign-in rewards and their items, the day's maximum, and first of
// all which rewards could be claimed before (in some month at least) and cannot now (or the
// reverse). Both files are compared as the module loads them, so what no player can notice
// (comments, blanks, the order of attributes, a row moved within its section) is no change.
#pragma once

#include <string>
#include <vector>

#include "dailyactivity/DailyActivityConfig.h"
#include "tools/dacheck/ConfigAdvice.h"
#include "tools/dacheck/ConfigSarif.h"

namespace dacheck {

// One side of a comparison: the file as named, and what a collecting load kept of it (as far as
// it loads: an entry in error is left out, the rest kept).
struct ConfigSide {
    std::string file;
    std::string unreadable;  // why it cannot be read as a configuration, or ""
    const DailyActivityConfig* config = nullptr;
    const DailyActivityConfig::Places* places = nullptr;
    const Review* review = nullptr;      // its errors and what the module leaves out; null: none
    const SourceText* source = nullptr;  // its text, for the page
    bool loads = false;                  // the module would start with it
};

struct Change {
    // "unreachable" (a reward claimable before, in some month at least, is not now), "reachable"
    // (the reverse), "left-out" (an entry the module leaves out of the new file), "row", "tier",
    // "sign-in", "day-maximum".
    std::string kind;
    std::string message;  // one line, in players' terms
    std::string detail;   // the claim rules' own terms, for a change of reachability
    std::string was;      // what the old file had there, for the page ("" for an addition)
    Place place;          // in the new file; row 0 when the thing is gone from it
    Place oldPlace;       // in the old file; row 0 when it is new
    Place stood;          // what is gone: where it stood in the new file (the entry before it that
                          // the new file keeps, else its section, else the root element)
    bool lost = false;    // players could claim a reward, in some month at least, that they cannot now
};

// Reachability changes first (those that lose a reward before the others), then the rest in
// the order of the new file (what is gone, in the old file's order, after).
std::vector<Change> Compare(const ConfigSide& before, const ConfigSide& after, const Names& names);

// Exit statuses of dacheck --compare.
constexpr int kNoChange = 0;
constexpr int kUnreadable = 1;  // a file cannot be read, or the new one does not load
constexpr int kChanges = 3;
constexpr int kUnreachable = 4;  // a reward that could be claimed can no longer be, in some month at least
int CompareStatus(const std::vector<Change>& changes);

// A change as dacheck --compare reports it. A new file that cannot be read or does not load is
// one finding, its first error, and nothing is compared: the module would not start with it.
struct ChangeReview {
    std::vector<Change> changes;
    std::vector<std::string> lines;  // the text report, a finding a line: what is there at its place
                                     // in the new file, what is gone at its old place (and in
                                     // parentheses where it stood in the new file)
    std::string summary;             // the report's last line
    std::vector<Finding> findings;   // each located in the new file, the old file's place related
    int status = kNoChange;
};
ChangeReview ReviewChange(const ConfigSide& before, const ConfigSide& after, const Names& names, bool explain);

}  // namespace dacheck
