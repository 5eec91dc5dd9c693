// The cold start's measurement: the report a child writes and its parent reads, the child
// process, and the copy of a module whose loader runs none of its code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "bench/ColdStart.h"

namespace {

std::string Probe() {
#ifdef _WIN32
    return platform::ProgramDirectory() + "cold_start_probe.exe";
#else
    return platform::ProgramDirectory() + "cold_start_probe";
#endif
}

// Drops every carriage return so the probe's output compares the same on each platform: "0\r\n"
// becomes "0\n".
std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Round trip: a report with a fractional time and a zero time must format and parse back to the
// same steps, in the same order.
TEST(ColdStartReport, ReadsBackWhatItWrites) {
    coldstart::Report report;
    report.Add("total", 812.25);
    report.Add("map", 0);
    coldstart::Report back;
    ASSERT_TRUE(coldstart::ParseReport(coldstart::FormatReport(report), back));
    EXPECT_EQ(back.steps, report.steps);

    // A child under Windows ends its lines with CR LF.
    ASSERT_TRUE(coldstart::ParseReport("cold-start 1\r\nload 2.5\r\nend\r\n", back));
    double us = 0;
    EXPECT_TRUE(back.Find("load", us));
    EXPECT_EQ(us, 2.5);
    // The second parse replaced the steps the first one read back, so "map" is no longer found.
    EXPECT_FALSE(back.Find("map", us));
}

TEST(ColdStartReport, RefusesAnythingButOneWholeReport) {
    struct Row {
        const char* text;
        const char* why;
    };
    const Row rows[] = {
        {"", "first line"},
        {"cold-start 2\nend\n", "first line"},
        {"cold-start 1\nload 12.5\n", "no end"},  // the child stopped part way
        {"cold-start 1\nload 12.5\nend\nload 3\n", "after the end"},
        {"cold-start 1\nload 1\nend\n\n", "after the end"},
        {"cold-start 1\nload 1\nload 2\nend\n", "twice"},
        {"cold-start 1\nload\nend\n", "malformed line"},
        {"cold-start 1\nlo-ad 1\nend\n", "malformed line"},
        {"cold-start 1\n 1\nend\n", "malformed line"},
        {"cold-start 1\nload -1\nend\n", "malformed time"},
        {"cold-start 1\nload 1x\nend\n", "malformed time"},
        {"cold-start 1\nload  1\nend\n", "malformed time"},
        {"cold-start 1\nload \nend\n", "malformed time"},
        {"cold-start 1\nload nan\nend\n", "malformed time"},
        {"cold-start 1\nload inf\nend\n", "malformed time"},
    };
    // out starts with one step, "kept", so a refused parse can be seen to leave the report as it
    // was; why need only contain the row's phrase, not equal it.
    for (const Row& row : rows) {
        coldstart::Report out;
        out.Add("kept", 1);
        std::string why;
        EXPECT_FALSE(coldstart::ParseReport(row.text, out, &why)) << row.text;
        EXPECT_NE(why.find(row.why), std::string::npos) << row.text << ": " << why;
        EXPECT_EQ(out.steps.size(), 1u) << "a refused report changed what it was read into";
    }
}

// The probe writes each argument on its own line and exits with the status its first one names,
// here 0; spaces, quotes, a trailing backslash, an inner backslash and an empty argument must all
// arrive as given, the empty one as the last blank line.
TEST(ColdStartProcess, ArgumentsArriveWholeAndTheOutputIsCollected) {
    std::string output, why;
    ASSERT_TRUE(coldstart::RunProcess(Probe(), {"0", "two words", "a \"quoted\" one", "ends in \\", "back\\slash", ""},
                                      output, &why))
        << why;
    EXPECT_EQ(WithoutCarriageReturns(output), "0\ntwo words\na \"quoted\" one\nends in \\\nback\\slash\n\n");
}

TEST(ColdStartProcess, AChildThatFailsOrNeverStartsIsAFailure) {
    std::string output, why;
    // Status 3 from the probe must fail with a reason naming "status 3"; a program that does not
    // exist must fail as "cannot start".
    EXPECT_FALSE(coldstart::RunProcess(Probe(), {"3"}, output, &why));
    EXPECT_NE(why.find("status 3"), std::string::npos) << why;
    EXPECT_FALSE(coldstart::RunProcess(platform::ProgramDirectory() + "no_such_program", {}, output, &why));
    EXPECT_NE(why.find("cannot start"), std::string::npos) << why;
}

TEST(ColdStartCopy, TheLoaderRunsNoneOfTheCopysInitialisation) {
    TempDir dir;
    const std::string module = platform::ProgramDirectory() + platform::PluginFileName("cold_start_probe_module");
    const std::string copy = dir.Path(platform::PluginFileName("cold_start_probe_copy"));
    using Mark = int (*)();
    HMODULE original = LoadLibraryA(module.c_str());
    ASSERT_NE(original, nullptr) << module;
    // Loaded as it is, the module runs its static initialisation, so ProbeMark gives 42, the value
    // Mark returns while COLD_START_PROBE_NEVER_SET is unset.
    EXPECT_EQ(platform::ProcAddress<Mark>(original, "ProbeMark")(), 42);

    coldstart::Initialisation init;
    std::string why;
    ASSERT_TRUE(coldstart::WriteUninitialisedCopy(module, copy, init, &why)) << why;
    // Left loaded: on Linux what its initialisers registered to run at the exit lives in it.
    HMODULE loaded = LoadLibraryA(copy.c_str());
    ASSERT_NE(loaded, nullptr) << copy << ": " << platform::LastLoaderError();
    const Mark mark = platform::ProcAddress<Mark>(loaded, "ProbeMark");
    ASSERT_NE(mark, nullptr);
    // g_mark is still only zero-initialised in the copy, so 0 shows that loading it ran none of
    // the initialisers; running the recorded init afterwards brings it to 42.
    EXPECT_EQ(mark(), 0);
    ASSERT_TRUE(coldstart::RunStaticInitialisation(loaded, init, 0, nullptr));
    EXPECT_EQ(mark(), 42);

    // The module itself is unchanged: its initialisation is found in it as before.
    coldstart::Initialisation again;
    ASSERT_TRUE(coldstart::FindInitialisation(module, again, &why)) << why;
    // Byte-for-byte comparison: the initialisation found again in the module matches the one
    // WriteUninitialisedCopy reported.
    EXPECT_EQ(std::memcmp(&again, &init, sizeof init), 0);
}

TEST(ColdStartCopy, OnlyAModuleIsCopied) {
    TempDir dir;
    // Refused inputs: an empty file, a bare "MZ", the first six bytes of an ELF header, and 64
    // bytes of 'x'; each must give a reason and leave no copy behind.
    for (const std::string& bytes : {std::string(), std::string("MZ"), std::string("\x7F" "ELF\x02\x01", 6), std::string(64, 'x')}) {
        const std::string file = dir.Write("not_a_module", bytes);
        coldstart::Initialisation init;
        std::string why;
        EXPECT_FALSE(coldstart::WriteUninitialisedCopy(file, dir.Path("copy"), init, &why)) << bytes.size();
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(std::ifstream(dir.Path("copy")).good());
    }
    coldstart::Initialisation init;
    // A source file that does not exist is refused too, here without asking for the reason.
    EXPECT_FALSE(coldstart::WriteUninitialisedCopy(dir.Path("missing"), dir.Path("copy"), init));
}

}  // namespace
