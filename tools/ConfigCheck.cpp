// dacheck: reads a daily activity configuration through the module's own loader and prints its
// three tables, or every problem with the file, line and column where it stands.
//
//   dacheck [--strict] [--explain] [--html PAGE] [GAME_DIR]
//       reads GAME_DIR/config/DailyActivity/Config.xml (GAME_DIR: "."); --html also writes PAGE,
//       a page it made before or a new file; --explain adds the claim rules' own terms to advice
//
// Besides the module's own errors and warning it advises designers of what the module takes
// without a word but is likely a mistake, and of what the claim rules will do with the file
// (tools/ConfigAdvice.h). A piece of advice marked intended in the file is not shown.
// Exit status: 0 when the file loads (advice allowed, unless --strict), 1 when it does not (or
// advice with --strict), or cannot be read, or the report or the page could not be written; 2
// for a wrong command line or a PAGE it will not write over.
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
#include "tools/ConfigAdvice.h"
#include "tools/ConfigPage.h"
#include "tools/ConfigSource.h"
#include "zor/Files.h"
#include "zor/Log.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    bool strict = false;
    bool explain = false;
    std::string page;
    std::string dir = ".";
};

int Usage() {
    std::cerr << "usage: dacheck [--strict] [--explain] [--html PAGE] [GAME_DIR]\n";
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

int Check(const Options& options) {
    const std::string file = Join(options.dir, zor::ToNativeFileName(DailyActivityConfig::FileName().c_str()));
    if (!options.page.empty()) {
        const std::string problem = PageProblem(options.page, file);
        if (!problem.empty()) {
            std::cerr << "dacheck: " << problem << "\n";
            return 2;
        }
    }
    const std::string unreadable = InputProblem(file);
    if (!unreadable.empty()) {
        std::cout << file << ": error: " << unreadable << "\n";
        std::cout << file << ": nothing read: the module would not start with it.\n";
        return 1;
    }
    std::string bytes;
    ReadAll(file, bytes);
    const dacheck::SourceText source = dacheck::ReadSource(std::move(bytes));
    dacheck::Names names;
    names.Load(options.dir);

    DailyActivityConfig config;
    std::vector<DailyActivityConfig::Problem> problems;
    DailyActivityConfig::Places places;
    bool clean;
    {
        zor::LogCapture quiet;  // every problem is printed below, with its place
        clean = config.LoadConfigFile(file, &problems, &places);
    }
    const dacheck::Review report = dacheck::ReviewFile(source, problems, clean, config, places, names);
    size_t errors = 0, advice = 0;
    for (const dacheck::Note& note : report.notes) {
        (note.error ? errors : advice) += 1;
        std::cout << file << ":" << note.place.row << ":" << note.place.column << ": "
                  << (note.error ? "error: " : "warning: ") << note.message;
        if (options.explain && !note.detail.empty()) std::cout << " (" << note.detail << ")";
        if (!note.kind.empty()) std::cout << " [" << note.kind << "]";
        std::cout << "\n";
    }

    if (!options.page.empty()) {
        dacheck::PageInput input;
        input.fileName = file;
        input.source = source;
        input.loads = clean;
        input.strict = options.strict;
        input.explain = options.explain;
        input.notes = report.notes;
        input.silenced = report.silenced;
        input.config = &config;
        input.places = &places;
        input.names = &names;
        std::ofstream out(fs::u8path(options.page), std::ios::binary | std::ios::trunc);
        if (out) dacheck::WritePage(out, input);
        out.close();
        if (!out) {
            std::cerr << "dacheck: the page " << options.page << " could not be written\n";
            return 1;
        }
    }

    if (clean) PrintTables(config, names);
    std::string summary = file + ": " + Plural(config.DailyActivities().size(), "row", "rows") + ", " +
                          Plural(config.ActivityRewards().size(), "tier", "tiers") + ", " +
                          Plural(config.SignInRewards().size(), "sign-in reward", "sign-in rewards") + ", " +
                          Plural(advice, "piece of advice", "pieces of advice");
    if (report.silenced > 0) summary += " (" + std::to_string(report.silenced) + " more marked intended)";
    int status = 0;
    if (!clean) {
        summary += ", " + Plural(errors, "error", "errors") + ": the module would not start with it (it stops at the first).";
        status = 1;
    } else if (options.strict && advice > 0) {
        summary += ": the module loads it; --strict fails on the advice.";
        status = 1;
    } else {
        summary += ": the module loads it.";
    }
    std::cout << summary << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool haveDir = false, havePage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--strict" && !options.strict) {
            options.strict = true;
        } else if (arg == "--explain" && !options.explain) {
            options.explain = true;
        } else if (arg == "--html" && !havePage && i + 1 < argc && argv[i + 1][0] != '\0') {
            options.page = argv[++i];
            havePage = true;
        } else if (arg.rfind("-", 0) == 0 || haveDir) {
            return Usage();
        } else {
            options.dir = arg;
            haveDir = true;
        }
    }
    if (haveDir && options.dir.empty()) {
        std::cerr << "dacheck: an empty GAME_DIR names no directory\n";
        return 2;
    }
    return Written(Check(options));
}
