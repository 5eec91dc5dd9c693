// dacheck: reads a daily activity configuration through the module's own loader and prints its
// three tables, or every problem with the file, line and column where it stands; or lists what a
// new configuration changes for players against an old one.
//
//   dacheck [--strict] [--explain] [--html PAGE] [--sarif FILE] [GAME_DIR]
//       reads GAME_DIR/config/DailyActivity/Config.xml (GAME_DIR: "."); --html also writes PAGE,
//       a page it made before or a new file; --explain adds the claim rules' own terms to advice;
//       --sarif writes every finding as a SARIF log to FILE ("-": standard output, instead of
//       the text report)
//   dacheck --compare OLD_DIR NEW_DIR [--explain] [--html PAGE] [--sarif FILE]
//       every change a player would notice, one line each at its place in the new file (what is
//       gone, at its place in the old one), rewards that can no longer be claimed first
//
// Besides the module's own errors and warning it advises designers of what the module takes
// without a word but is likely a mistake, and of what the claim rules will do with the file
// (tools/dacheck/ConfigAdvice.h). A piece of advice marked intended in the file is not shown.
// Exit status: 0 when the file loads (advice allowed, unless --strict), 1 when it does not (or
// advice with --strict), or cannot be read, or the report or the page could not be written; 2
// for a wrong command line or a PAGE it will not write over. With --compare: 0 no change for
// players, 3 changes, 4 changes of which one makes a reward that could be claimed unreachable
// (in some month at least); 1 when either file cannot be read or the new one does not load (then
// nothing is compared: its first error is the one finding).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <filesystem>

#include "dailyactivity/DailyActivityConfig.h"
#include "platform/Platform.h"
#include "tools/dacheck/ConfigAdvice.h"
#include "tools/dacheck/ConfigCompare.h"
#include "tools/dacheck/ConfigPage.h"
#include "tools/dacheck/ConfigSarif.h"
#include "tools/dacheck/ConfigSource.h"
#include "zor/Files.h"
#include "zor/Log.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    bool strict = false;
    bool explain = false;
    std::string page;
    std::string sarif;  // "-": standard output
    std::string dir = ".";
    std::string oldDir;  // with --compare
};

int Usage() {
    std::cerr << "usage: dacheck [--strict] [--explain] [--html PAGE] [--sarif FILE] [GAME_DIR]\n"
                 "       dacheck --compare OLD_DIR NEW_DIR [--explain] [--html PAGE] [--sarif FILE]\n";
    return 2;
}

std::string Plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

void PrintTables(const DailyActivityConfig& config, const dacheck::Names& names) {
    std::map<std::pair<int, int>, int> daily;
    for (const auto& row : config.DailyActivities()) daily[{row.first.Type, row.first.CompleteNum}] = row.second;
    std::cout << "DailyActivity (" << daily.size() << " rows)\n";
    std::cout << "  Type  CompleteNum  RewardScore\n";
    for (const auto& row : daily) {
        std::printf("  %4d  %11d  %11d", row.first.first, row.first.second, row.second);
        const std::string name = names.TypeName(row.first.first);
        if (!name.empty()) std::printf("  %s", name.c_str());
        std::printf("\n");
    }
    std::fflush(stdout);
    const long long day = dacheck::DayMaximum(config);
    if (day >= 0) {
        std::cout << "A whole day gives at most " << day
                  << " activity value: every listed completion count reached, each row's RewardScore counted once.\n";
    }

    std::cout << "ActivityReward (" << config.ActivityRewards().size() << " tiers)\n";
    for (const auto& t : dacheck::ByIndex(config.ActivityRewards())) {
        const _ActivityReward& r = *t.second;
        std::cout << "  Index " << t.first << ": ActivityValue " << r.ActivityValue << ", RewardMoney " << r.RewardMoney
                  << ", RewardBindMoney " << r.RewardBindMoney << ", items [";
        for (size_t i = 0; i < r.RewardItemList.size(); ++i) std::cout << (i ? ", " : "") << r.RewardItemList[i];
        std::cout << "] x" << r.RewardItemNum << "\n";
    }

    std::cout << "SignInReward (" << config.SignInRewards().size() << " rewards)\n";
    for (const auto& s : dacheck::ByIndex(config.SignInRewards())) {
        const _SignInReward& r = *s.second;
        std::cout << "  Index " << s.first << ": SignInNum " << r.SignInNum << "\n";
        for (size_t i = 0; i < r.ItemRewardList.size(); ++i) {
            const _SignInItemReward& item = r.ItemRewardList[i];
            std::cout << "    item " << i << ": " << names.Kind(item.RewardType);
            if (item.RewardType == 3) {
                std::cout << ", RewardItemTemplateID " << item.RewardItemTemplateID << " x" << item.RewardItemNum;
            } else {
                std::cout << ", RewardValue " << item.RewardValue;
            }
            std::cout << "\n";
        }
    }
}

// Everything printed reached its destination.
int Written(int status) {
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::cerr << "dacheck: the report could not be written\n";
        return 1;
    }
    return status;
}

// dir and a relative name, with one separator between them.
std::string Join(std::string dir, const std::string& name) {
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    if (dir == "/" || dir == "\\") return dir + name;
    return dir + "/" + name;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Why file cannot be read as a configuration, or "" (a missing file is left to the loader,
// which says so in its own words).
std::string InputProblem(const std::string& file) {
    std::error_code error;
    const fs::file_status status = fs::status(fs::u8path(file), error);
    if (error || status.type() == fs::file_type::not_found) return std::string();
    if (status.type() == fs::file_type::directory) return "it is a folder, not a file";
    if (status.type() != fs::file_type::regular) return "it is no regular file (a device, a pipe or a socket)";
    FILE* in = platform::OpenRegularFile(file.c_str());
    if (!in) return "it cannot be read (no permission to read it?)";
    std::fclose(in);
    return std::string();
}

bool ReadAll(const std::string& file, std::string& bytes) {
    FILE* in = platform::OpenRegularFile(file.c_str());
    if (!in) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

// Why dacheck will not write its page to page, or "": it never writes over a file it did not
// make, nor anything that looks like a configuration.
std::string PageProblem(const std::string& page, const std::string& config) {
    const std::string lower = Lower(page);
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::char_traits<char>::length(suffix);
        return lower.size() >= n && lower.compare(lower.size() - n, n, suffix) == 0;
    };
    if (endsWith(".xml") || endsWith(".xmlx")) {
        return "refusing to write the page to " + page + ": .xml and .xmlx name configurations (name the page .html)";
    }
    std::error_code error;
    const fs::path target = fs::u8path(page);
    const fs::file_status status = fs::status(target, error);
    if (error || status.type() == fs::file_type::not_found) return std::string();
    if (fs::equivalent(target, fs::u8path(config), error)) {
        return "refusing to write the page over the configuration it checks (" + page + ")";
    }
    if (status.type() != fs::file_type::regular) return "refusing to write the page to " + page + ": it is no regular file";
    std::string head;
    FILE* in = platform::OpenRegularFile(page.c_str());
    if (in) {
        char buffer[1024];
        head.assign(buffer, std::fread(buffer, 1, sizeof buffer, in));
        std::fclose(in);
    }
    if (head.find(dacheck::kPageMark) == std::string::npos) {
        return "refusing to write over " + page + ": it is not a page dacheck wrote";
    }
    return std::string();
}

// One configuration as the module loads it, with its review.
struct Checked {
    std::string file;
    std::string unreadable;  // why it cannot be read as a configuration, or ""
    dacheck::SourceText source;
    DailyActivityConfig config;
    DailyActivityConfig::Places places;
    bool clean = false;
    dacheck::Review review;
};

void Load(const std::string& dir, const dacheck::Names& names, Checked& out) {
    out.file = Join(dir, zor::ToNativeFileName(DailyActivityConfig::FileName().c_str()));
    out.unreadable = InputProblem(out.file);
    if (!out.unreadable.empty()) return;
    std::string bytes;
    ReadAll(out.file, bytes);
    out.source = dacheck::ReadSource(std::move(bytes));
    std::vector<DailyActivityConfig::Problem> problems;
    {
        zor::LogCapture quiet;  // every problem is reported, with its place
        out.clean = out.config.LoadConfigFile(out.file, &problems, &out.places);
    }
    out.review = dacheck::ReviewFile(out.source, problems, out.clean, out.config, out.places, names);
}

void Report(std::ostream& out, const Checked& checked, const dacheck::Note& note, bool explain) {
    out << checked.file << ":" << note.place.row << ":" << note.place.column << ": "
        << (note.error ? "error: " : "warning: ") << note.message;
    if (explain && !note.detail.empty()) out << " (" << note.detail << ")";
    if (!note.kind.empty()) out << " [" << note.kind << "]";
    out << "\n";
}

dacheck::Finding FindingOf(const Checked& checked, const dacheck::Note& note) {
    dacheck::Finding f;
    f.rule = note.error ? "load-error" : note.kind.empty() ? "module-warning" : note.kind;
    f.level = note.error ? "error" : "warning";
    f.message = note.message;
    f.file = checked.file;
    f.line = note.place.row;
    f.column = note.place.column;
    f.detail = note.detail;
    return f;
}

// The findings of a file that cannot be read.
dacheck::Finding Unreadable(const Checked& checked) {
    dacheck::Finding f;
    f.rule = "unreadable";
    f.level = "error";
    f.message = checked.unreadable;
    f.file = checked.file;
    return f;
}

// Writes the SARIF log to options.sarif; false when it could not be written.
bool WriteFindings(const Options& options, const std::vector<dacheck::Finding>& findings) {
    if (options.sarif == "-") {
        dacheck::WriteSarif(std::cout, findings);
        return true;
    }
    std::ofstream out(fs::u8path(options.sarif), std::ios::binary | std::ios::trunc);
    if (out) dacheck::WriteSarif(out, findings);
    out.flush();
    out.close();
    if (!out) {
        std::cerr << "dacheck: the findings could not be written to " << options.sarif << "\n";
        return false;
    }
    return true;
}

bool WritePageFile(const std::string& page, const dacheck::PageInput& input) {
    std::ofstream out(fs::u8path(page), std::ios::binary | std::ios::trunc);
    if (out) dacheck::WritePage(out, input);
    out.flush();
    out.close();
    if (!out) std::cerr << "dacheck: the page " << page << " could not be written\n";
    return static_cast<bool>(out);
}

int Check(const Options& options) {
    const std::string file = Join(options.dir, zor::ToNativeFileName(DailyActivityConfig::FileName().c_str()));
    if (!options.page.empty()) {
        const std::string problem = PageProblem(options.page, file);
        if (!problem.empty()) {
            std::cerr << "dacheck: " << problem << "\n";
            return 2;
        }
    }
    // With the findings on standard output, the text report goes to standard error.
    std::ostream& text = options.sarif == "-" ? std::cerr : std::cout;
    dacheck::Names names;
    names.Load(options.dir);
    Checked checked;
    Load(options.dir, names, checked);
    if (!checked.unreadable.empty()) {
        text << file << ": error: " << checked.unreadable << "\n";
        text << file << ": nothing read: the module would not start with it.\n";
        if (!options.sarif.empty()) WriteFindings(options, {Unreadable(checked)});
        return 1;
    }
    const dacheck::Review& report = checked.review;
    size_t errors = 0, advice = 0;
    std::vector<dacheck::Finding> findings;
    for (const dacheck::Note& note : report.notes) {
        (note.error ? errors : advice) += 1;
        Report(text, checked, note, options.explain);
        findings.push_back(FindingOf(checked, note));
    }

    if (!options.page.empty()) {
        dacheck::PageInput input;
        input.fileName = file;
        input.source = checked.source;
        input.loads = checked.clean;
        input.strict = options.strict;
        input.explain = options.explain;
        input.notes = report.notes;
        input.silenced = report.silenced;
        input.config = &checked.config;
        input.places = &checked.places;
        input.names = &names;
        if (!WritePageFile(options.page, input)) return 1;
    }
    if (!options.sarif.empty() && !WriteFindings(options, findings)) return 1;

    const DailyActivityConfig& config = checked.config;
    if (checked.clean && options.sarif != "-") PrintTables(config, names);
    std::string summary = file + ": " + Plural(config.DailyActivities().size(), "row", "rows") + ", " +
                          Plural(config.ActivityRewards().size(), "tier", "tiers") + ", " +
                          Plural(config.SignInRewards().size(), "sign-in reward", "sign-in rewards") + ", " +
                          Plural(advice, "piece of advice", "pieces of advice");
    if (report.silenced > 0) summary += " (" + std::to_string(report.silenced) + " more marked intended)";
    int status = 0;
    if (!checked.clean) {
        summary += ", " + Plural(errors, "error", "errors") + ": the module would not start with it (it stops at the first).";
        status = 1;
    } else if (options.strict && advice > 0) {
        summary += ": the module loads it; --strict fails on the advice.";
        status = 1;
    } else {
        summary += ": the module loads it.";
    }
    text << summary << "\n";
    return status;
}

// dacheck --compare: what the new configuration changes for players.
int CompareDirs(const Options& options) {
    dacheck::Names names;
    names.Load(options.dir);
    Checked before, after;
    Load(options.oldDir, names, before);
    Load(options.dir, names, after);
    if (!options.page.empty()) {
        const std::string problem = PageProblem(options.page, after.file);
        const std::string old = PageProblem(options.page, before.file);
        if (!problem.empty() || !old.empty()) {
            std::cerr << "dacheck: " << (problem.empty() ? old : problem) << "\n";
            return 2;
        }
    }
    auto side = [](const Checked& checked) {
        return dacheck::ConfigSide{checked.file,    checked.unreadable, &checked.config, &checked.places,
                                   &checked.review, &checked.source,    checked.clean};
    };
    const dacheck::ConfigSide oldSide = side(before), newSide = side(after);
    const dacheck::ChangeReview review = dacheck::ReviewChange(oldSide, newSide, names, options.explain);
    std::ostream& text = options.sarif == "-" ? std::cerr : std::cout;
    for (const std::string& line : review.lines) text << line << "\n";
    if (!options.page.empty() && !WritePageFile(options.page, dacheck::ChangePage(oldSide, newSide, review, names, options.explain))) {
        return 1;
    }
    if (!options.sarif.empty() && !WriteFindings(options, review.findings)) return 1;
    text << review.summary << "\n";
    return review.status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool haveDir = false, havePage = false, haveSarif = false, compare = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() { return i + 1 < argc && argv[i + 1][0] != '\0'; };
        if (arg == "--strict" && !options.strict) {
            options.strict = true;
        } else if (arg == "--explain" && !options.explain) {
            options.explain = true;
        } else if (arg == "--html" && !havePage && next()) {
            options.page = argv[++i];
            havePage = true;
        } else if (arg == "--sarif" && !haveSarif && next()) {
            options.sarif = argv[++i];
            haveSarif = true;
        } else if (arg == "--compare" && !compare && !haveDir && i + 2 < argc) {
            options.oldDir = argv[++i];
            options.dir = argv[++i];
            compare = haveDir = true;
        } else if (arg.rfind("-", 0) == 0 || haveDir) {
            return Usage();
        } else {
            options.dir = arg;
            haveDir = true;
        }
    }
    if (haveDir && (options.dir.empty() || (compare && options.oldDir.empty()))) {
        std::cerr << "dacheck: an empty GAME_DIR names no directory\n";
        return 2;
    }
    if (compare && options.strict) return Usage();
    if (!options.page.empty() && options.page == options.sarif) {
        std::cerr << "dacheck: the page and the findings cannot be one file\n";
        return 2;
    }
    return Written(compare ? CompareDirs(options) : Check(options));
}
