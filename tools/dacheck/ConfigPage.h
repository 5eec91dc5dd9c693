// The page dacheck --html writes: one self-contained HTML document (no scripts, no network, no
// other file) that shows designers their configuration: the verdict and every error and piece
// of advice, each linked to the line of the file it names (marked there); when the file loads,
// the activity table as a grid of types against completion counts, the tiers as a ladder on the
// activity-value axis and the sign-in rewards on a month of 31 days; then the file itself. For a
// comparison, the changes for players instead of the advice, each marked at its line of the new
// file with what it was, and the old file's tier values and day's maximum on the ladder.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "dailyactivity/DailyActivityConfig.h"
#include "tools/dacheck/ConfigAdvice.h"
#include "tools/dacheck/ConfigCompare.h"
#include "tools/dacheck/ConfigSource.h"

namespace dacheck {

// What marks a page as dacheck's: a page that has it may be written over.
extern const char* const kPageMark;

struct PageInput {
    std::string fileName;
    SourceText source;   // the file, shown decoded
    bool loads = false;  // the module would load it (no error)
    bool strict = false;  // advice fails the check
    bool explain = false;  // advice in the rules' own terms too
    std::vector<Note> notes;
    int silenced = 0;  // pieces of advice marked intended
    const DailyActivityConfig* config = nullptr;  // drawn only when it loads
    const DailyActivityConfig::Places* places = nullptr;
    const Names* names = nullptr;
    // A comparison: its changes, and the old file (its tables as far as it loads).
    const std::vector<Change>* compare = nullptr;
    std::string oldFileName;
    const DailyActivityConfig* oldConfig = nullptr;
    std::string notCompared;  // a new file the module would not start with: what follows for players
};

// The page of a change reviewed by ReviewChange.
PageInput ChangePage(const ConfigSide& before, const ConfigSide& after, const ChangeReview& review, const Names& names,
                     bool explain);

// Text as HTML text or attribute value.
std::string Escape(const std::string& text);

// Writes the page; its size and the time it takes grow with the file's size alone.
void WritePage(std::ostream& out, const PageInput& input);

}  // namespace dacheck
