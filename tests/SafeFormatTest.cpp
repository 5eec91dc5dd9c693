/*
 * Tests the logging format helpers: LogFormat writes a formatted line at a level, LogText writes
 * plain text, FormatString returns the text without writing it, and SafeFormat feeds arguments and
 * guards calls. Each test captures log records with zor::LogCapture and checks their kind, level
 * and text. A Boost.Format error is expected as a Plain record holding the exception's text, then
 * a CallStack record. After that, LogFormat still writes a Level record with what could be
 * formatted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "logging/LogHelpers.h"
#include "logging/SafeFormat.h"

namespace {

// Boost's own texts (the wording of too_many_args differs between Boost releases).
const char* kTooFew = boost::io::too_few_args(0, 0).what();
// Only its fixed prefix is compared, in BoostTextsAreTheExpectedOnes.
const char* kTooMany = boost::io::too_many_args(0, 0).what();
const char* kBadFormat = boost::io::bad_format_string(0, 0).what();

// Turns levels 0 to 3 back on when the scope ends, even after a failed assertion, so a disabled
// level does not leak into later tests.
struct LevelGuard {
    ~LevelGuard() { zor::Log::GetInstance().SetEnabledLevels({0, 1, 2, 3}); }
};

// Needs at least at + 2 records; a failed ASSERT here returns only from this helper, not from the
// calling test.
void ExpectReport(const std::vector<zor::LogRecord>& records, size_t at, const char* text) {
    ASSERT_GT(records.size(), at + 1);
    EXPECT_EQ(records[at].kind, zor::LogKind::Plain);
    EXPECT_EQ(records[at].text, text);
    EXPECT_EQ(records[at + 1].kind, zor::LogKind::CallStack);
}

TEST(LogFormat, BoostTextsAreTheExpectedOnes) {
    EXPECT_STREQ(kTooFew, "boost::too_few_args: format-string referred to more arguments than were passed");
    EXPECT_STREQ(kBadFormat, "boost::bad_format_string: format-string is ill-formed");
    EXPECT_EQ(std::string(kTooMany).rfind("boost::too_many_args: format-string referred to ", 0), 0u);
}

TEST(LogFormat, WritesTheFormattedLineAtItsLevel) {
    zor::LogCapture capture;
    LogFormat<2>("start %s %s :: DoParentStart()", std::string("A"), std::string("B"));
    // The unsigned shorts print as 69 and 65535, not as signed 16-bit values.
    LogFormat<3>("%s() error with ModuleID(%d) MsgID(%d) : Chunk(%d) not found", "NetMsgChunkCast",
                 static_cast<unsigned short>(69), static_cast<unsigned short>(65535), static_cast<unsigned short>(0));
    ASSERT_EQ(capture.Records().size(), 2u);
    EXPECT_EQ(capture.Records()[0].level, 2);
    EXPECT_EQ(capture.Records()[0].text, "start A B :: DoParentStart()");
    EXPECT_EQ(capture.Records()[1].level, 3);
    EXPECT_EQ(capture.Records()[1].text, "NetMsgChunkCast() error with ModuleID(69) MsgID(65535) : Chunk(0) not found");
}

TEST(LogFormat, DisabledLevelFormatsNothing) {
    LevelGuard restore;
    zor::Log::GetInstance().SetLevelEnable(3, false);
    zor::LogCapture capture;
    // Formatting this would throw, so an empty capture shows that nothing is formatted at a
    // disabled level.
    LogFormat<3>("%s %s %", "would fail");  // ill-formed and too few: still silent
    LogText<3>("text");
    EXPECT_TRUE(capture.Records().empty());
}

TEST(LogFormat, NullFormatWritesNothing) {
    zor::LogCapture capture;
    LogFormat<2>(nullptr, "x");
    LogText<3>(nullptr);
    EXPECT_TRUE(capture.Records().empty());
    EXPECT_EQ(FormatString(nullptr, "x"), "NullString");
    EXPECT_EQ(SafeFormat(nullptr).str(), "");
}

// A null text argument is expected to give the too_few_args report, as if it were not fed, and
// then an empty line at level 3.
TEST(LogFormat, NullArgumentGivesTooFewArgsThenAnEmptyLine) {
    zor::LogCapture capture;
    LogFormat<3>("VerifyChunk() error : class=%s Chunk==NULL", static_cast<const char*>(nullptr));
    const auto& r = capture.Records();
    ASSERT_EQ(r.size(), 3u);
    ExpectReport(r, 0, kTooFew);
    EXPECT_EQ(r[2].kind, zor::LogKind::Level);
    EXPECT_EQ(r[2].level, 3);
    EXPECT_EQ(r[2].text, "");
}

// The report comes first; the line is then written with the format's own text.
TEST(LogFormat, SurplusArgumentIsDroppedAfterTheReport) {
    zor::LogCapture capture;
    LogFormat<0>("no placeholders", "extra");
    const auto& r = capture.Records();
    ASSERT_EQ(r.size(), 3u);
    ExpectReport(r, 0, kTooMany);
    EXPECT_EQ(r[2].level, 0);
    EXPECT_EQ(r[2].text, "no placeholders");
}

TEST(LogFormat, IllFormedFormatIsReportedAndTheCallGoesOn) {
    zor::LogCapture capture;
    LogFormat<2>("broken %", std::string("a"));
    const auto& r = capture.Records();
    // Only a lower bound is checked, because an ill-formed format may be reported more than once;
    // the call still ends with a Level record.
    ASSERT_GE(r.size(), 3u);
    ExpectReport(r, 0, kBadFormat);
    EXPECT_EQ(r.back().kind, zor::LogKind::Level);
}

TEST(FormatString, FormatsWithoutWriting) {
    zor::LogCapture capture;
    EXPECT_EQ(FormatString("%s/config/StringTable/%s.xml", std::string("/data"), std::string("common")),
              "/data/config/StringTable/common.xml");
    EXPECT_EQ(FormatString("%d", static_cast<unsigned short>(65535)), "65535");
    EXPECT_EQ(FormatString("%s", zor::String("z")), "z");
    // Numbers as the numbers they are, not cut to 16 bits.
    EXPECT_EQ(FormatString("%d %d %d", -5, 70000, -5000000000LL), "-5 70000 -5000000000");
    EXPECT_EQ(FormatString("%d %d", 18446744073709551615ULL, static_cast<int64_t>(INT64_MIN)),
              "18446744073709551615 -9223372036854775808");
    // The enumerator is printed as its value, 70005, and %s prints the double as 2.5.
    enum Tier { kFifth = 70005 };
    EXPECT_EQ(FormatString("%d %s", kFifth, 2.5), "70005 2.5");
    EXPECT_TRUE(capture.Records().empty());
    // A format error gives an empty string, and its report is the first record.
    EXPECT_EQ(FormatString("%s %s", "one"), "");
    EXPECT_EQ(capture.Records()[0].text, kTooFew);
}

// A character is refused at compile time (it is no number, and text goes as const char*), and so
// is an integer the formatter does not print.
template <class T, class = void>
struct Feeds : std::false_type {};
// True only when SafeFormat% T compiles; otherwise the substitution fails and the primary
// template, false, is chosen.
template <class T>
struct Feeds<T, decltype(void(std::declval<SafeFormat&>() % std::declval<T>()))> : std::true_type {};
TEST(SafeFormat, FeedsNumbersAndTextButNoCharacterNorWideInteger) {
    EXPECT_TRUE(Feeds<long long>::value && Feeds<unsigned>::value && Feeds<const char*>::value);
    EXPECT_TRUE(Feeds<unsigned short>::value && Feeds<bool>::value && Feeds<long double>::value);
    EXPECT_FALSE(Feeds<char>::value);
    EXPECT_FALSE(Feeds<unsigned char>::value);
#ifdef __SIZEOF_INT128__
    // Wider than 64 bits: no number the formatter prints, and no unsigned short either.
    EXPECT_FALSE(Feeds<__int128>::value);
    EXPECT_FALSE(Feeds<unsigned __int128>::value);
#endif
}

// what() gives null, so a report cannot use the exception's text.
struct NullWhat : std::exception {
    const char* what() const noexcept override { return nullptr; }
};

TEST(SafeFormat, ExceptionWithoutTextIsReportedWithTheFixedLine) {
    zor::LogCapture capture;
    bool ok = SafeFormat::Guarded(SafeFormat::Reporter::Text, [] { throw NullWhat(); });
    EXPECT_FALSE(ok);
    ExpectReport(capture.Records(), 0, "zor.format.SafeCall() throw exception");
}

TEST(SafeFormat, OtherExceptionTypesPassThrough) {
    // Only exceptions derived from std::exception are expected to be caught; an int leaves
    // Guarded.
    EXPECT_THROW(SafeFormat::Guarded(SafeFormat::Reporter::Text, [] { throw 5; }), int);
}

}  // namespace
