// dacheck's findings for a pipeline: a SARIF 2.1.0 log (the Static Analysis Results Interchange
// Format, which code review tools and CI services read to put each finding on its line). One
// run of the tool "dacheck"; each finding a result with its rule (the kind), level, text, file,
// line and column, and for a change what the old file had.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace dacheck {

struct Finding {
    std::string rule;   // the kind: "beyond-day", "load-error", "change/tier"...
    std::string level;  // "error", "warning" or "note"
    std::string message;
    std::string file;     // as named on the command line
    int line = 0;         // 0: the file as a whole
    int column = 0;
    std::string detail;   // the claim rules' own terms, or ""
    std::string was;      // a change: what the old file had, or ""
    std::string oldFile;  // a comparison: the old file, with the place there (line 0: the file as a whole)
    int oldLine = 0;
    int oldColumn = 0;
    std::string oldNote;  // what the old file's place is about, or ""
};

// Writes the log: valid JSON and valid UTF-8 whatever the texts hold (bytes that are no UTF-8
// are written as U+FFFD).
void WriteSarif(std::ostream& out, const std::vector<Finding>& findings);

// Text as the contents of a JSON string.
std::string JsonText(const std::string& text);

}  // namespace dacheck
