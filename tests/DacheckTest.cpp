// The designers' checker: each kind of advice with its exact text and place, what marks one
// intended, and the page's own reading of the file (lines, encodings, verdict, the day's most).
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "resource/XmlDocument.h"
#include "tools/dacheck/ConfigAdvice.h"
#include "tools/dacheck/ConfigCompare.h"
#include "tools/dacheck/ConfigPage.h"
#include "tools/dacheck/ConfigSarif.h"
#include "tools/dacheck/ConfigSource.h"
#include "zor/Log.h"

namespace {

// The outcome of one review, kept together because Side and Page hand out pointers to its members:
// the loaded configuration, where each entry stood in the text, the decoded source, the checker's
// notes, and whether the module loaded the file without a problem.
struct Reviewed {
    DailyActivityConfig config;
    DailyActivityConfig::Places places;
    dacheck::SourceText source;
    dacheck::Review review;
    bool clean = false;

    // The side's pointers refer to this object's members, so it must outlive whatever compares the
    // sides; the second field is left empty here.
    dacheck::ConfigSide Side(const std::string& file) const {
        return dacheck::ConfigSide{file, "", &config, &places, &review, &source, clean};
    }

    // "row:column: message [kind]" (with the detail when asked), errors marked "error: ".
    std::vector<std::string> Lines(bool detail = false) const {
        // One line per note in review order, e.g. an error note at row 1, column 19 with no kind
        // gives "1:19: error: The value of CompleteNum is invalid"; the detail, in parentheses,
        // appears only when asked for and not empty, the kind in brackets only when set.
        std::vector<std::string> out;
        for (const dacheck::Note& n : review.notes) {
            out.push_back(std::to_string(n.place.row) + ":" + std::to_string(n.place.column) + ": " +
                          (n.error ? "error: " : "") + n.message + (detail && !n.detail.empty() ? " (" + n.detail + ")" : "") +
                          (n.kind.empty() ? "" : " [" + n.kind + "]"));
        }
        return out;
    }
};

// Loads text the way the module would: a document that parses goes through the configuration
// loader, which gathers problems and places and decides clean; one that does not parse gives the
// parser's own error as the only problem and leaves clean false. Either way the checker then
// reviews the raw bytes together with those problems.
Reviewed Review(const std::string& text, const dacheck::Names& names = dacheck::Names()) {
    Reviewed r;
    // Collects what the loader logs while this function runs, so it reaches no other sink.
    zor::LogCapture quiet;
    std::vector<DailyActivityConfig::Problem> problems;
    XmlDocument document;
    // No encoding is named, so the parser chooses one from the text.
    if (document.LoadMemory(text.data(), static_cast<int>(text.size()), TIXML_ENCODING_UNKNOWN)) {
        r.clean = r.config.LoadConfigDocument(document, &problems, &r.places);
    } else {
        // The parse error stands at the parser's row and column, with no kind.
        problems.push_back({document.ErrorDesc(), document.ErrorRow(), document.ErrorCol(), ""});
    }
    r.source = dacheck::ReadSource(text);
    // The review sees the loader's problems, its verdict, the configuration and places it built,
    // and the names of kinds and types to show.
    r.review = dacheck::ReviewFile(r.source, problems, r.clean, r.config, r.places, names);
    return r;
}

using Lines = std::vector<std::string>;

// Names the configuration does not know, with the nearest it does; content it does not read.
TEST(DacheckAdvice, NamesNotKnownAndContentNotRead) {
    // Misspellings close to a known name get "did you mean", others are reported as not read;
    // stray text is reported but the CDATA of blanks is not; section names are matched with their
    // case, so dailyactivity and SigninReward are unknown; the element after the root is named
    // too.
    const Reviewed r = Review(
        "<Config>\n"
        "<DailyActivity><A Type='1' CompleteNum='1' RewardScore='2' RewardScroe='5' Colour='red'/>stray<![CDATA[  ]]>"
        "</DailyActivity>\n"
        "<ActivityReward><T Index='1' ActivityValue='1' RewardMony='5' RewardItemTemplateID='7' RewardItemNum='1' AtcivityValeu='9'>"
        "<Gift/></T></ActivityReward>\n"
        "<SigninReward/><Extras/><dailyactivity/>\n"
        "<SignInReward><R Index='1' SignInNum='1' Signinnum='2' SignNum='3'><I RewardType='0' "
        "RewardValue='1' Rewardvalue='0'/></R></SignInReward>\n"
        "</Config>\n"
        "<More/>\n");
    EXPECT_EQ(r.Lines(), (Lines{
        "2:60: `RewardScroe` is no attribute of a DailyActivity row; did you mean `RewardScore`? [unknown-name]",
        "2:76: `Colour` is no attribute of a DailyActivity row: it is not read [unknown-name]",
        "2:90: text in `<DailyActivity>` is not read: `stray` [not-read]",
        "3:48: `RewardMony` is no attribute of an ActivityReward tier; did you mean `RewardMoney`? [unknown-name]",
        "3:106: `AtcivityValeu` is no attribute of an ActivityReward tier; did you mean `ActivityValue`? [unknown-name]",
        "3:124: an ActivityReward tier reads no element inside it: `<Gift>` is not read [not-read]",
        "4:1: `SigninReward` is no section the loader reads; did you mean `SignInReward`? Nothing in it is read [unknown-name]",
        "4:16: `Extras` is no section the loader reads: nothing in it is read [unknown-name]",
        "4:25: `dailyactivity` is no section the loader reads; did you mean `DailyActivity`? Nothing in it is read "
        "[unknown-name]",
        "5:42: `Signinnum` is no attribute of a SignInReward reward; did you mean `SignInNum`? [unknown-name]",
        "5:56: `SignNum` is no attribute of a SignInReward reward; did you mean `SignInNum`? [unknown-name]",
        "5:102: `Rewardvalue` is no attribute of a sign-in reward's item; did you mean `RewardValue`? [unknown-name]",
        "7:1: `<More>` comes after the root element `<Config>`: nothing after the root element is read [not-read]",
    }));
    // Thirteen notes, none of them an error: the loader itself accepts the file.
    EXPECT_TRUE(r.clean);  // the module loads it without a word
}

// Values that are no plain decimal numbers, saying what the module reads instead.
TEST(DacheckAdvice, NumbersThatAreNotPlain) {
    // Each value is reported with what the module reads from it: the leading digits (10 from
    // 10,000, 1 from 1.5e4, 5 from 5 000), the end of the range on overflow, and for full-width
    // digits nothing at all. ' 7 ' draws no note, nor does 2147483647, nor -2147483648 as a
    // number, nor seven after 24 zeros. Ids in a list are judged one by one, all at the
    // attribute's column.
    const Reviewed r = Review(
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<Config><DailyActivity>\n"
        "<A Type='1' CompleteNum='10,000' RewardScore='3000000000'/>\n"
        "<A Type='2' CompleteNum='1.5e4' RewardScore=' 7 '/>\n"
        "<A Type=3 CompleteNum='\xEF\xBC\x91\xEF\xBC\x90' RewardScore='5 000'/>\n"
        "</DailyActivity><ActivityReward>\n"
        "<T Index='1' ActivityValue='5' RewardItemTemplateID='1001;1002,99999999999999999999,12abc' RewardItemNum='1'/>\n"
        "<T Index='2' ActivityValue='6' RewardItemTemplateID='1001\xEF\xBC\x8C" "1002' RewardItemNum='1'/>\n"
        "<T Index='3' ActivityValue='2147483647' RewardMoney='2147483648' RewardBindMoney='-2147483648' "
        "RewardItemTemplateID='1, ,2' RewardItemNum='0000000000000000000000007'/>\n"
        "</ActivityReward></Config>\n");
    EXPECT_EQ(r.Lines(), (Lines{
        "3:13: CompleteNum `10,000` is not a plain number: the module reads 10 [number]",
        "3:34: RewardScore `3000000000` lies beyond the 32-bit range: the module reads 2147483647 [number]",
        "4:13: CompleteNum `1.5e4` is not a plain number: the module reads 1 [number]",
        "5:4: the value of Type stands without quotes: the parser takes `3` up to the next blank, `/` or `>`; write Type=\"3\" [unquoted]",
        "5:11: CompleteNum `\xEF\xBC\x91\xEF\xBC\x90` is not a number: the module reads nothing and the row takes 1, "
        "the CompleteNum of the row on line 4 [number]",
        "5:28: RewardScore `5 000` is not a plain number: the module reads 5 [number]",
        "7:32: RewardItemTemplateID `1001;1002,99999999999999999999,12abc` separates ids with `;`: the module reads 1001 "
        "and nothing after it up to the next comma; separate ids with `,` [number]",
        "7:32: RewardItemTemplateID `99999999999999999999` lies beyond the 64-bit range: the module reads "
        "9223372036854775807 [number]",
        "7:32: RewardItemTemplateID `12abc` is not a plain number: the module reads 12 [number]",
        "8:32: RewardItemTemplateID `1001\xEF\xBC\x8C" "1002` separates ids with `\xEF\xBC\x8C`: the module reads 1001 and "
        "nothing after it up to the next comma; separate ids with `,` [number]",
        "9:1: tier 3 gives a negative amount of bound money: -2147483648 [negative]",
        "9:41: RewardMoney `2147483648` lies beyond the 32-bit range: the module reads 2147483647 [number]",
        "9:96: RewardItemTemplateID ` ` is not a plain number: the module reads 0 [number]",
    }));
    // Tier 1 keeps three ids: 1001 from the piece cut at the semicolon, 9223372036854775807 for
    // the overflowing one, and 12 from 12abc.
    EXPECT_EQ(r.config.GetActivityReward(1).RewardItemList.size(), 3u);
}

// A missing attribute that makes a row keep another row's value.
TEST(DacheckAdvice, RowsKeepingAnotherRowsValue) {
    // The first row of a load has nothing to keep: the module refuses it, and that is all.
    EXPECT_EQ(Review("<C><DailyActivity><A Type='1' RewardScore='3'/></DailyActivity></C>").Lines(),
              (Lines{"1:19: error: The value of CompleteNum is invalid"}));
    const Reviewed r = Review(
        "<Config><DailyActivity>\n"
        "<A Type='1' CompleteNum='3' RewardScore='10'/>\n"
        "<A Type='23' CompleteNum='8' RewardScore='8'/>\n"  // refused before it is read: holds nothing
        "</DailyActivity><DailyActivity>\n"
        "<A Type='2' RewardScore='4'/>\n"
        "<A Type='3' CompleteNum='5'/>\n"
        "</DailyActivity><ActivityReward><T Index='9' ActivityValue='5' RewardItemTemplateID='1' RewardItemNum='1'/>"
        "</ActivityReward></Config>\n");
    EXPECT_EQ(r.Lines(), (Lines{
        "3:1: error: The value of Type is invalid",
        "5:1: CompleteNum is missing: the row takes 3, the CompleteNum of the row on line 2 [kept-value]",
        "6:1: RewardScore is missing: the row takes 4, the RewardScore of the row on line 5 [kept-value]",
    }));  // tier 9 is never claimable, but the file does not load: the rules are not looked at
}

// Rewards that give nothing or look wrong.
TEST(DacheckAdvice, RewardsThatGiveNothingOrLookWrong) {
    // A missing RewardItemNum counts as 0; a tier with money but no item ids is dropped rather
    // than called empty; item id 0 is kept but flagged; each sign-in item is checked against its
    // RewardType: kind 3 needs RewardItemTemplateID and ignores RewardValue, an amount kind such
    // as 1 ignores RewardItemTemplateID and RewardItemNum. A RewardItemTemplateID that is no
    // number, such as none, counts as missing and is reported as a number too.
    const Reviewed r = Review(
        "<Config><DailyActivity><A Type='1' CompleteNum='1' RewardScore='100'/></DailyActivity><ActivityReward>\n"
        "<T Index='1' ActivityValue='10' RewardItemTemplateID='7'/>\n"
        "<T Index='2' ActivityValue='20' RewardMoney='-50' RewardBindMoney='-1' RewardItemTemplateID='7' RewardItemNum='-2'/>\n"
        "<T Index='3' ActivityValue='30' RewardMoney='5' RewardItemTemplateID='0, 7'/>\n"
        "<T Index='4' ActivityValue='40' RewardMoney='5'/>\n"
        "<T Index='5' ActivityValue='50' RewardBindMoney='5' RewardItemTemplateID='7'/>"
        "<T Index='6' ActivityValue='60' RewardItemTemplateID=',,'/>\n"
        "</ActivityReward><SignInReward>\n"
        "<R Index='1' SignInNum='1'/>\n"
        "<R Index='2' SignInNum='2'><I RewardType='3' RewardValue='4' RewardItemNum='1'/>"
        "<I RewardType='1' RewardValue='4' RewardItemTemplateID='9' RewardItemNum='1'/>"
        "<I RewardType='3' RewardItemTemplateID='00' RewardItemNum='1'/><I RewardType='3' RewardItemTemplateID='none' RewardItemNum='1'/></R>\n"
        "</SignInReward></Config>\n");
    // Notes are expected in order of line and column; notes on a whole element stand at column 1,
    // those on an attribute at its column, as 4:49 for tier 3's id list.
    EXPECT_EQ(r.Lines(), (Lines{
        "2:1: tier 1 gives nothing: no money, no bound money, and 0 of its items (RewardItemNum) [gives-nothing]",
        "3:1: tier 2 gives a negative amount of money: -50 [negative]",
        "3:1: tier 2 gives a negative amount of bound money: -1 [negative]",
        "3:1: tier 2 gives a negative number of items: -2 [negative]",
        "4:1: tier 3 lists items but gives 0 of them: RewardItemNum is 0 [count-zero]",
        "4:49: RewardItemTemplateID `0, 7` lists the item id 0, which names no item: the module keeps it as an item of the "
        "tier [item-zero]",
        "5:1: The RewardItemList's size is 0: the tier lists no item id, so the module leaves it out [dropped]",
        "6:1: tier 5 lists items but gives 0 of them: RewardItemNum is 0 [count-zero]",
        "6:1: tier 5 can never be claimed: only tiers 1..4 can [never-claimable]",
        "6:79: The RewardItemList's size is 0: the tier lists no item id, so the module leaves it out [dropped]",
        "8:1: sign-in reward 1 has no items: it gives nothing, and nothing of it can be claimed [gives-nothing]",
        "9:28: item 0 of sign-in reward 2 is an item (RewardType 3) without RewardItemTemplateID [kind-mismatch]",
        "9:28: item 0 of sign-in reward 2 is an item (RewardType 3), so its RewardValue 4 is not used [kind-mismatch]",
        "9:81: item 1 of sign-in reward 2 gives an amount (RewardType 1), so its RewardItemTemplateID 9 is not used "
        "[kind-mismatch]",
        "9:81: item 1 of sign-in reward 2 gives an amount (RewardType 1), so its RewardItemNum 1 is not used [kind-mismatch]",
        "9:177: item 2 of sign-in reward 2 gives the item id 0 (RewardItemTemplateID `00`), which names no item [item-zero]",
        "9:222: item 3 of sign-in reward 2 is an item (RewardType 3) without RewardItemTemplateID [kind-mismatch]",
        "9:240: RewardItemTemplateID `none` is not a number: the module reads nothing and takes 0 [number]",
    }));
}

// What the claim rules will do, in plain words; the rules' own terms on request; the module's
// advice on repeated keys and unknown kinds. The most a day can give, and the tiers above it.
TEST(DacheckAdvice, WhatTheClaimRulesWillDo) {
    // Each of the 64 identical items is 35 characters long and they follow the 27 characters of
    // "<R Index='5' SignInNum='2'>", so item k starts at column 28 + 35k; item 63, at column 2233,
    // is the first that cannot be recorded.
    std::string items;
    for (int i = 0; i < 64; ++i) items += "<I RewardType='0' RewardValue='1'/>";
    // The two Type 1 rows with CompleteNum 2 share a key, so only the later one, worth 40, counts;
    // with Type 2's 60 a whole day gives 100. Tier 3 at exactly 100 is within reach, tier 5 at 101
    // is not and, above index 4, can never be claimed anyway. Tiers are compared in index order,
    // not file order: tier 4 is set against tier 3 although tier 5 stands between them.
    const Reviewed r = Review(
        "<Config><DailyActivity>\n"
        "<A Type='1' CompleteNum='2' RewardScore='30'/>\n"
        "<A Type='1' CompleteNum='2' RewardScore='40'/>\n"
        "<A Type='2' CompleteNum='2' RewardScore='60'/>\n"
        "</DailyActivity><ActivityReward>\n"
        "<T Index='1' ActivityValue='90' RewardItemTemplateID='1' RewardItemNum='1'/>\n"
        "<T Index='2' ActivityValue='50' RewardItemTemplateID='2' RewardItemNum='1'/>\n"
        "<T Index='5' ActivityValue='101' RewardItemTemplateID='5' RewardItemNum='1'/>"
        "<T Index='3' ActivityValue='100' RewardItemTemplateID='3' RewardItemNum='1'/>\n"
        "<T Index='4' ActivityValue='100' RewardItemTemplateID='4' RewardItemNum='1'/>\n"
        "</ActivityReward><SignInReward>\n"
        "<R Index='1' SignInNum='40'><I RewardType='1' RewardValue='1'/></R>\n"
        "<R Index='2' SignInNum='29'><I RewardType='2' RewardValue='1'/></R>\n"
        "<R Index='3' SignInNum='31'><I RewardType='9' RewardValue='1'/></R>\n"
        "<R Index='5' SignInNum='2'>" + items + "</R>\n"
        "<R Index='7' SignInNum='1'><I RewardType='0' RewardValue='1'/></R>\n"
        "<R Index='7' SignInNum='2'><I RewardType='0' RewardValue='1'/></R>\n"
        "</SignInReward></Config>\n");
    // Lines(true) adds each note's detail in parentheses. Sign-in counts are judged against month
    // lengths: 40 is beyond any month, 29 is missed only in February of common years, 31 in the
    // five shorter months. The repeated Index 7 keeps the later reward and is also reported for
    // lying beyond 1..5.
    EXPECT_EQ(r.Lines(true), (Lines{
        "3:1: the row of Type 1 with CompleteNum 2 repeats the one on line 2; the later one is kept [repeated]",
        "7:1: tier 2 needs activity value 50, not more than tier 1's 90: the values do not grow with the tiers "
        "(it may be intended) [tier-order]",
        "8:1: tier 5 can never be claimed: only tiers 1..4 can (the game records tiers 1..4 as taken in role values "
        "34..37) [never-claimable]",
        "8:1: tier 5 needs activity value 101, more than the 100 a whole day can give (every listed completion count "
        "reached) [beyond-day]",
        "9:1: tier 4 needs activity value 100, not more than tier 3's 100: the values do not grow with the tiers (it may "
        "be intended) [tier-order]",
        "11:1: sign-in reward 1 needs 40 sign-ins, never reached: a month counts at most 31 sign-ins (the sign-in count "
        "reads days 1..31 of the month in role value 32) [never-claimable]",
        "12:1: sign-in reward 2 needs 29 sign-ins, not reached in the months too short: February of common years "
        "[short-months]",
        "13:1: sign-in reward 3 needs 31 sign-ins, not reached in the months too short: February, April, June, "
        "September, November [short-months]",
        "13:29: RewardType 9 is none of the kinds the game knows (0, 1 and 2 amounts, 3 an item) [unknown-kind]",
        "14:" + std::to_string(28 + 35 * 63) + ": item 63 of sign-in reward 5 can never be claimed: a sign-in reward "
        "records at most 63 items (0..62) as taken (its bit 64 lies outside the 64 bits of role value 42) [never-claimable]",
        "16:1: sign-in reward 7 repeats the one on line 15; the later one is kept [repeated]",
        "16:1: sign-in reward 7 can never be claimed: only sign-in rewards 1..5 can (the game records sign-in rewards "
        "1..5 as taken in role values 38..42) [never-claimable]",
    }));
    // DayMaximum works from the loaded configuration alone and gives the 100 cited in tier 5's
    // advice.
    EXPECT_EQ(dacheck::DayMaximum(r.config), 100);
}

// Advice a designer marks intended is not shown: for one element and what is in it, or, before
// the root element, for the whole file.
TEST(DacheckAdvice, AdviceMarkedIntendedIsNotShown) {
    // A marker comment applies to the element that follows it and what is inside it, and only to
    // the kinds it names.
    const std::string tiers =
        "<ActivityReward>\n"
        "<T Index='1' ActivityValue='90' RewardItemTemplateID='1' RewardItemNum='1'/>\n"
        "<!-- dacheck: intended tier-order -->\n"
        "<T Index='2' ActivityValue='50' RewardItemTemplateID='2' RewardItemNum='1' Note='x'/>\n"
        "<T Index='3' ActivityValue='40' RewardItemTemplateID='3' RewardItemNum='1'/>\n"
        "</ActivityReward>";
    Reviewed r = Review("<Config>\n" + tiers + "</Config>\n");
    // Tier 2's tier-order advice is hidden but its unknown Note is not, since the marker names
    // tier-order only; tier 3's tier-order against tier 2 stays, being outside the marked element.
    EXPECT_EQ(r.Lines(), (Lines{
        "5:76: `Note` is no attribute of an ActivityReward tier: it is not read [unknown-name]",
        "6:1: tier 3 needs activity value 40, not more than tier 2's 50: the values do not grow with the tiers "
        "(it may be intended) [tier-order]",
    }));
    // silenced counts the notes hidden, here tier 2's single tier-order.
    EXPECT_EQ(r.review.silenced, 1);
    // Before the root a marker covers the whole file and may list several kinds: both tier-orders
    // and the unknown Note make three hidden.
    r = Review("<!-- dacheck: intended tier-order, unknown-name -->\n<Config>\n" + tiers + "</Config>\n");
    EXPECT_TRUE(r.Lines().empty());
    EXPECT_EQ(r.review.silenced, 3);
    // Before the ActivityReward section the marker covers every tier in it, so both tier-orders
    // are hidden and the inner marker adds nothing to the count; the unknown Note, not named,
    // stays.
    r = Review("<Config>\n<!-- dacheck: intended tier-order -->\n" + tiers + "</Config>\n");  // the whole section
    EXPECT_EQ(r.review.silenced, 2);
}

// Names of activity types and reward kinds, where the game has them.
TEST(DacheckAdvice, KindsAreNamedWhereTheGameNamesThem) {
    // A kind or type with a name appears as its number followed by the name in parentheses; one
    // without a name appears as its number alone, as Type 4 shows. Type 2 is named but takes no
    // part in this review.
    dacheck::Names names;
    names.SetKind(3, "Item");
    names.SetType(2, "Arena");
    const Reviewed r = Review("<C><SignInReward><R Index='1' SignInNum='1'><I RewardType='3' RewardItemNum='1'/></R>"
                              "</SignInReward></C>",
                              names);
    EXPECT_EQ(r.Lines(), (Lines{"1:45: item 0 of sign-in reward 1 is an item (RewardType 3 (Item)) without "
                                "RewardItemTemplateID [kind-mismatch]"}));
    // Type renders a name on its own, outside any review.
    EXPECT_EQ(names.Type(2), "Type 2 (Arena)");
    EXPECT_EQ(names.Type(4), "Type 4");
}

// A file that does not parse: an element left unclosed is named where it opens too; a UTF-16
// file is named as such.
TEST(DacheckAdvice, UnclosedElementsAndUtf16) {
    Reviewed r = Review("<Config>\n<DailyActivity>\n\t<A Type='1'>\n<A Type='2'/>\n</DailyActivity>\n</Config>\n");
    EXPECT_EQ(r.Lines(), (Lines{"3:5: error: `<A>` is never closed: the parser stopped at line 5, column 1",
                                "5:1: error: Error reading end tag."}));
    // The byte order mark FF FE, then "<C/>" in UTF-16 little endian, ten bytes; the only note is
    // an error at 1:1.
    const std::string utf16("\xFF\xFE<\0C\0/\0>\0", 10);
    r = Review(utf16);
    EXPECT_EQ(r.source.encoding, dacheck::Encoding::Utf16);
    EXPECT_EQ(r.Lines(), (Lines{"1:1: error: the file is UTF-16 text, which the loader does not read: save it as UTF-8 or GBK"}));
}

// Lines as the loader counts them, decoded from the file's encoding; what does not decode kept
// apart, to be shown visibly.
TEST(DacheckSource, LinesAndEncodings) {
    // Line breaks as counted: CR alone, LF alone and CR LF each end one line, while LF followed by
    // CR ends two, so this text gives <a>, <b/>, <c/>, an empty line and </a>.
    const dacheck::SourceText cr = dacheck::ReadSource("<a>\r<b/>\r\n<c/>\n\r</a>");
    const std::vector<dacheck::Line> lines = dacheck::DecodeLines(cr);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].at(0).text, "<b/>");
    EXPECT_TRUE(lines[3].empty());
    EXPECT_EQ(lines[4].at(0).text, "</a>");

    // With no declaration and bytes that are not UTF-8, the text is taken as GBK; each line
    // becomes pieces, decoded text converted to UTF-8 and a byte that does not decode kept raw in
    // a piece of its own, marked undecodable, here the lone 0xFF between two decoded pieces.
    const dacheck::SourceText gbk = dacheck::ReadSource("<a n='\xC7\xA9\xB5\xBD'>\xFF</a>");  // undeclared, no UTF-8
    EXPECT_EQ(gbk.encoding, dacheck::Encoding::Gbk);
    // at() makes an empty result fail the test instead of reading past the end.
    const dacheck::Line line = dacheck::DecodeLines(gbk).at(0);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0].text, "<a n='\xE7\xAD\xBE\xE5\x88\xB0'>");  // 签到
    EXPECT_TRUE(line[1].undecodable);
    EXPECT_EQ(line[1].text, "\xFF");
    EXPECT_EQ(line[2].text, "</a>");
    // A declared gb2312 encoding is read as GBK.
    EXPECT_EQ(dacheck::ReadSource("<?xml version='1.0' encoding='gb2312'?><a/>").encoding, dacheck::Encoding::Gbk);
    const dacheck::SourceText declared = dacheck::ReadSource("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xB5\xBD</a>");
    EXPECT_EQ(declared.encoding, dacheck::Encoding::Utf8);  // as declared: the bytes are no UTF-8
    // The two GBK bytes do not decode as UTF-8, so under the declaration they become an
    // undecodable piece after <a>.
    EXPECT_TRUE(dacheck::DecodeLines(declared).at(0).at(1).undecodable);
    // Converted on its own, the complete pair becomes its UTF-8 character and the lead byte with
    // nothing after it becomes U+FFFD (EF BF BD).
    EXPECT_EQ(dacheck::ToUtf8("\xC7\xA9\xB5", dacheck::Encoding::Gbk), "\xE7\xAD\xBE\xEF\xBF\xBD");
    // Bytes that only look like UTF-8 (a last byte that continues nothing) are GBK's.
    EXPECT_EQ(dacheck::ReadSource("<a>\xE4\xB8\xC0</a>").encoding, dacheck::Encoding::Gbk);
    // The same start with a true continuation byte (AD, not C0) is whole UTF-8 and decides for
    // UTF-8.
    EXPECT_EQ(dacheck::ReadSource("<a>\xE4\xB8\xAD</a>").encoding, dacheck::Encoding::Utf8);
    // UTF-16 without its byte order mark, either way round.
    EXPECT_EQ(dacheck::ReadSource(std::string("<\0C\0/\0>\0", 8)).encoding, dacheck::Encoding::Utf16);
    // The zero bytes alone tell UTF-16, whether each one follows its character or comes before it.
    EXPECT_EQ(dacheck::ReadSource(std::string("\0<\0C\0/\0>", 8)).encoding, dacheck::Encoding::Utf16);
    // Characters beyond the Basic Multilingual Plane: four bytes of UTF-8 up to U+10FFFF, none
    // overlong or past it; from UTF-16, a surrogate pair.
    const std::vector<std::pair<std::string, bool>> planes = {
        {"\xF0\x9F\x98\x80", true},   // U+1F600
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xF3\xBF\xBF\xBF", true},   // U+FFFFF
        {"\xF0\x8F\xBF\xBF", false},  // U+FFFF, overlong
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
    };
    // A valid four-byte sequence stays inside a single decoded piece; an overlong one or one past
    // U+10FFFF either splits the line into more pieces or is not found in the text.
    for (const auto& plane : planes) {
        const dacheck::Line decoded =
            dacheck::DecodeLines(dacheck::ReadSource("<?xml version='1.0' encoding='UTF-8'?><a>" + plane.first + "</a>")).at(0);
        // The check holds when the outcome matches the expected validity, so an invalid sequence
        // accepted fails as surely as a valid one refused.
        EXPECT_EQ(decoded.size() == 1 && decoded[0].text.find(plane.first) != std::string::npos, plane.second) << plane.first;
    }
    // Little-endian after the FF FE mark: the surrogates D83D and DE00 combine into one four-byte
    // character.
    EXPECT_EQ(dacheck::ToUtf8(std::string("\xFF\xFE\x3D\xD8\x00\xDE\x3C\x00", 8), dacheck::Encoding::Utf16),
              "\xF0\x9F\x98\x80<");  // U+1F600, then '<'
}

// Builds a page input from a review; config and places point into r, which outlives WritePage
// within this call. strict is the only setting the two pages of a test differ in.
std::string Page(const Reviewed& r, bool strict) {
    dacheck::PageInput in;
    in.fileName = "Config.xml";
    in.source = r.source;
    in.loads = r.clean;
    in.strict = strict;
    in.notes = r.review.notes;
    in.config = &r.config;
    in.places = &r.places;
    std::ostringstream out;
    dacheck::WritePage(out, in);
    return out.str();
}

// The page agrees with the exit status, marks the most a day can give on the tier axis, shows
// each line the loader counts, and marks itself as dacheck's.
TEST(DacheckPage, VerdictDayAndLines) {
    const Reviewed r = Review("<C>\r<DailyActivity><A Type='1' CompleteNum='1' RewardScore='40'/></DailyActivity>\r"
                              "<ActivityReward><T Index='1' ActivityValue='20' RewardItemTemplateID='1' RewardItemNum='1' X='1'/>"
                              "<T Index='2' ActivityValue='80' RewardItemTemplateID='1' RewardItemNum='1'/></ActivityReward>\r</C>");
    const std::string relaxed = Page(r, false), strict = Page(r, true);
    // Same notes both times: without strict the verdict is ok, with strict that advice alone makes
    // it fail.
    EXPECT_NE(relaxed.find("<p class=\"verdict ok\">The module loads this file; 2 piece(s) of advice below.</p>"),
              std::string::npos);
    EXPECT_NE(strict.find("<p class=\"verdict fail\">The module loads this file, but --strict fails on its 2 piece(s) of "
                          "advice below.</p>"),
              std::string::npos);
    EXPECT_NE(relaxed.find(dacheck::kPageMark), std::string::npos);
    // The axis runs to the larger of the top tier and the day; the day at 40 of 80.
    EXPECT_NE(relaxed.find("<span>0</span><span>40</span><span>80</span>"), std::string::npos);
    // The day's mark stands at 40 / 80 = 0.5 of the width that remains after 542px, shifted right
    // by 150px.
    EXPECT_NE(relaxed.find("id=\"day-maximum\" style=\"left:calc(150px + (100% - 542px) * 0.5)\"><span>a whole day: 40</span>"),
              std::string::npos);
    // Tier 2, beyond the day, is drawn as a rung marked beyond.
    EXPECT_NE(relaxed.find("class=\"rung beyond\" id=\"tier-2\""), std::string::npos);
    EXPECT_NE(relaxed.find("id=\"line-4\"><span class=\"no\">4</span><code>&lt;/C&gt;</code>"), std::string::npos);
    EXPECT_EQ(relaxed.find("id=\"line-5\""), std::string::npos);
    EXPECT_NE(relaxed.find("<div class=\"line marked\" id=\"line-3\">"), std::string::npos);  // advice
    // The activity grid runs over every type, 0 to 22.
    EXPECT_NE(relaxed.find("<tr><th>0</th>"), std::string::npos);
    // Types 0 and 22 are both drawn even though this file lists Type 1 only.
    EXPECT_NE(relaxed.find("<tr><th>22</th>"), std::string::npos);
}

// An error's line is marked as an error; the rules' own terms only with --explain; text of the
// file drawn as text.
TEST(DacheckPage, ErrorsDetailsAndText) {
    const Reviewed r = Review("<C>\n<ActivityReward><T Index='9' ActivityValue='1' RewardItemTemplateID='1' RewardItemNum='1'/>"
                              "</ActivityReward>\n<DailyActivity><A Type='-1' CompleteNum='1' RewardScore='1'/></DailyActivity>\n</C>");
    dacheck::PageInput in;
    in.fileName = "a&b <c>.xml";
    in.source = r.source;
    in.notes = r.review.notes;
    // A hand-made note with its fields in order: not an error, the message, row 2 column 17, the
    // kind, and the detail the page shows only with explain.
    in.notes.push_back({false, "tier 9 can never be claimed", {2, 17}, "never-claimable", "role values 34..37"});
    std::ostringstream out;
    dacheck::WritePage(out, in);
    const std::string page = out.str();
    EXPECT_NE(page.find("<div class=\"line marked error\" id=\"line-3\">"), std::string::npos);
    EXPECT_NE(page.find("<div class=\"line marked\" id=\"line-2\">"), std::string::npos);
    EXPECT_EQ(page.find("role values 34..37"), std::string::npos);
    in.explain = true;
    std::ostringstream explained;
    dacheck::WritePage(explained, in);
    EXPECT_NE(explained.str().find("<span class=\"detail\">(role values 34..37)</span>"), std::string::npos);
    // The file name given to the page is escaped in its title.
    EXPECT_NE(page.find("<title>Daily activity configuration: a&amp;b &lt;c&gt;.xml</title>"), std::string::npos);
    // Each of the five characters with a meaning in HTML text and attributes becomes its entity.
    EXPECT_EQ(dacheck::Escape("&<>\"'"), "&amp;&lt;&gt;&quot;&#39;");
}

// What a new configuration changes for players against an old one: each case edits the base
// (both sides, or the new one alone) and gives the report's lines (what is gone at its place in
// the old file, where it stood in the new one after it), in their order, with the exit status.
TEST(DacheckCompare, ChangesForPlayersInTheirOrder) {
    // Two activity rows giving a day of 100, tiers at 30 and 90, and one sign-in reward of an item
    // and an amount.
    const std::string base =
        "<Config>\n"
        "<DailyActivity>\n"
        "<A Type='1' CompleteNum='1' RewardScore='40'/>\n"
        "<A Type='2' CompleteNum='3' RewardScore='60'/>\n"
        "</DailyActivity>\n"
        "<ActivityReward>\n"
        "<T Index='1' ActivityValue='30' RewardMoney='100' RewardBindMoney='50' RewardItemTemplateID='7,8' RewardItemNum='1'/>\n"
        "<T Index='2' ActivityValue='90' RewardItemTemplateID='9' RewardItemNum='2'/>\n"
        "</ActivityReward>\n"
        "<SignInReward>\n"
        "<R Index='1' SignInNum='3'><I RewardType='3' RewardItemTemplateID='200' RewardItemNum='1'/>"
        "<I RewardType='1' RewardValue='500'/></R>\n"
        "</SignInReward>\n"
        "</Config>\n";
    using Edits = std::vector<std::pair<std::string, std::string>>;
    // Each edit replaces the first occurrence of its text in what the earlier edits left; a text
    // not found fails the case and changes nothing.
    auto edit = [](std::string text, const Edits& edits) {
        for (const auto& e : edits) {
            const size_t at = text.find(e.first);
            EXPECT_NE(at, std::string::npos) << e.first;
            if (at != std::string::npos) text.replace(at, e.first.size(), e.second);
        }
        return text;
    };
    // t2 matches the start of tier 2 in base; a2 is row 2 with its line break.
    const std::string t2 = "<T Index='2' ActivityValue='90'", a2 = "<A Type='2' CompleteNum='3' RewardScore='60'/>\n";
    const std::string day = "a whole day now gives ";
    struct Case {
        const char* what;
        Edits both, after;
        Lines changes;  // the report's lines but its last, shortened
        int status;
        Lines page = {};           // on the page of the change ("!TEXT": not on it)
        std::string summary = "";  // the report's last line
        std::string unreadable = "";  // the side whose file is a folder
    };
    // Among the cases: reordering rows and attributes and adding a comment changes nothing for
    // players; a tier at the day's 100 stays claimable while 101 is not; something gone is placed
    // at its line in the old file; a new file that does not parse or cannot be read gives
    // kUnreadable, and an unreadable old file is compared as an empty one.
    const std::vector<Case> cases = {
        {"nothing a player notices",
         {},
         {{"<A Type='1' CompleteNum='1' RewardScore='40'/>\n" + a2, a2 + "<!-- moved -->  <A  RewardScore='40' Type='1'\n CompleteNum='1'/>\n"}},
         {},
         dacheck::kNoChange},
        {"a tier's value within the day", {}, {{t2, "<T Index='2' ActivityValue='95'"}},
         {"8:1: tier 2 now needs 95 activity value instead of 90 [tier]"}, dacheck::kChanges},
        {"a tier's value at the day's maximum stays claimable", {}, {{t2, "<T Index='2' ActivityValue='100'"}},
         {"8:1: tier 2 now needs 100 activity value instead of 90 [tier]"}, dacheck::kChanges},
        {"a tier lifted above the day", {}, {{t2, "<T Index='2' ActivityValue='101'"}},
         {"8:1: tier 2 can no longer be claimed: it needs 101 activity value, more than the 100 a whole day gives [unreachable]",
          "8:1: tier 2 now needs 101 activity value instead of 90 [tier]"},
         dacheck::kUnreachable},
        {"a row gone lowers the day under a tier", {{"<A Type='2'", "<A Type='0'"}}, {{"<A Type='0' CompleteNum='3' RewardScore='60'/>\n", ""}},
         {"7:1: tier 2 can no longer be claimed: it needs 90 activity value, more than the 40 a whole day gives [unreachable]",
          "3:1: " + day + "40 activity value instead of 100 (every listed completion count reached) [day-maximum]",
          "old 4:1: activity row removed: Type 0 at 3 completions gave 60 activity value [row] (new:3:1)"},
         dacheck::kUnreachable},
        {"a row raised brings a tier within the day", {{t2, "<T Index='2' ActivityValue='120'"}},
         {{"RewardScore='60'", "RewardScore='80'"}},
         {"8:1: tier 2 can now be claimed (it needs 120 activity value, within the 120 a whole day gives); before, it needs "
          "120 activity value, more than the 100 a whole day gives [reachable]",
          "3:1: " + day + "120 activity value instead of 100 (every listed completion count reached) [day-maximum]",
          "4:1: Type 2 at 3 completions now gives 80 activity value instead of 60 [row]"},
         dacheck::kChanges},
        {"a row lowered within the tiers", {}, {{"RewardScore='60'", "RewardScore='50'"}},
         {"3:1: " + day + "90 activity value instead of 100 (every listed completion count reached) [day-maximum]",
          "4:1: Type 2 at 3 completions now gives 50 activity value instead of 60 [row]"},
         dacheck::kChanges},
        {"what a tier gives", {},
         {{"RewardMoney='100' RewardBindMoney='50' RewardItemTemplateID='7,8' RewardItemNum='1'",
           "RewardMoney='150' RewardBindMoney='60' RewardItemTemplateID='7,0' RewardItemNum='3'"}},
         {"7:1: tier 1 now gives 150 money instead of 100 [tier]", "7:1: tier 1 now gives 60 bound money instead of 50 [tier]",
          "7:1: tier 1 now gives items 7, 0 instead of 7, 8 [tier]", "7:1: tier 1 now gives 3 of its items instead of 1 [tier]"},
         dacheck::kChanges},
        {"tiers added and removed", {},
         {{"<T Index='2' ActivityValue='90' RewardItemTemplateID='9' RewardItemNum='2'/>",
           "<T Index='3' ActivityValue='50' RewardItemTemplateID='9' RewardItemNum='2'/><T Index='5' ActivityValue='10' "
           "RewardItemTemplateID='9' RewardItemNum='2'/>"}},
         {"old 8:1: tier 2 removed: it needs 90 activity value; gives 0 money, 0 bound money, 2 of items 9; players could "
          "claim it and cannot now [unreachable] (new:7:1)",
          "8:1: tier 3 added: it needs 50 activity value; gives 0 money, 0 bound money, 2 of items 9; players can claim it "
          "[reachable]",
          "8:77: tier 5 added: it needs 10 activity value; gives 0 money, 0 bound money, 2 of items 9; it can never be "
          "claimed: only tiers 1..4 can be claimed [tier]"},
         dacheck::kUnreachable},
        {"sign-ins beyond the month", {}, {{"SignInNum='3'", "SignInNum='32'"}},
         {"11:1: sign-in reward 1 can no longer be claimed: it needs 32 sign-ins, and a month counts at most 31 [unreachable]",
          "11:1: sign-in reward 1 now needs 32 sign-ins instead of 3 [sign-in]"},
         dacheck::kUnreachable},
        {"sign-in items changed, removed and added", {},
         {{"RewardItemNum='1'/><I RewardType='1' RewardValue='500'/>",
           "RewardItemNum='5'/><I RewardType='2' RewardValue='500'/>"},
          {"<R Index='1' SignInNum='3'><I RewardType='3' RewardItemTemplateID='200' RewardItemNum='5'/>",
           "<R Index='1' SignInNum='3'><I RewardType='3' RewardItemTemplateID='201' RewardItemNum='5'/>"}},
         {"11:28: item 0 of sign-in reward 1 now gives 5 of item 201 instead of 1 of item 200 [sign-in]",
          "11:92: item 1 of sign-in reward 1 now gives 500 of RewardType 2 instead of 500 of RewardType 1 [sign-in]"},
         dacheck::kChanges},
        {"a sign-in item gone, another new", {},
         {{"<I RewardType='1' RewardValue='500'/></R>", "</R><R Index='2' SignInNum='4'><I RewardType='0' RewardValue='9'/></R>"}},
         {"old 11:92: item 1 of sign-in reward 1 removed: it gave 500 of RewardType 1; players could claim it and cannot now "
          "[unreachable] (new:11:28)",
          "11:96: sign-in reward 2 added: it needs 4 sign-ins and gives 1 items [reachable]"},
         dacheck::kUnreachable},
        {"a tier left out for want of item ids", {}, {{"RewardItemTemplateID='9'", "RewardItemTemplateID=''"}},
         {"8:1: tier 2 left out: The RewardItemList's size is 0: the tier lists no item id, so the module leaves it "
          "out; players could claim it and cannot now [left-out]"},
         dacheck::kUnreachable,
         {"<li class=\"left-out lost\">", "1 change(s) for players; 1 make(s) a reward that could be claimed unreachable."}},
        {"a row left out for a key repeated later", {}, {{"<A Type='2' CompleteNum='3'", "<A Type='1' CompleteNum='1'"}},
         {"8:1: tier 2 can no longer be claimed: it needs 90 activity value, more than the 60 a whole day gives [unreachable]",
          "3:1: activity row Type 1 at 1 completions left out: the row of Type 1 with CompleteNum 1 repeats the one "
          "on line 3; the later one is kept [left-out]",
          "4:1: Type 1 at 1 completions now gives 60 activity value instead of 40 [row]",
          "4:1: " + day + "60 activity value instead of 100 (every listed completion count reached) [day-maximum]",
          "old 4:1: activity row removed: Type 2 at 3 completions gave 60 activity value [row] (new:4:1)"},
         dacheck::kUnreachable},
        {"rewards in a section the loader does not read; the first tier gone", {},
         {{"<SignInReward>", "<SigninReward>"}, {"</SignInReward>", "</SigninReward><ActivityReward/>"},
          {"<T Index='1' ActivityValue='30' RewardMoney='100' RewardBindMoney='50' RewardItemTemplateID='7,8' RewardItemNum='1'/>\n", ""}},
         {"10:1: sign-in reward 1 left out: `SigninReward` is no section the loader reads; did you mean "
          "`SignInReward`? Nothing in it is read; players could claim it and cannot now [left-out]",
          "old 7:1: tier 1 removed: it needs 30 activity value; gives 100 money, 50 bound money, 1 of items 7, 8; players "
          "could claim it and cannot now [unreachable] (new:6:1)"},
         dacheck::kUnreachable},
        {"rows in a section the loader reads in neither file", {{"DailyActivity>", "DailyActivty>"}, {"DailyActivity>", "DailyActivty>"}},
         {{"</DailyActivty>", "<A Type='3' CompleteNum='2' RewardScore='5'/></DailyActivty>"}},
         {"5:1: activity row Type 3 at 2 completions left out: `DailyActivty` is no section the loader reads; did you "
          "mean `DailyActivity`? Nothing in it is read [left-out]"},
         dacheck::kChanges},
        {"a tier repeated before, left out now for want of item ids",
         {{t2, "<T Index='2' ActivityValue='80' RewardItemTemplateID='9'/>" + t2}},
         {{"ActivityValue='80' RewardItemTemplateID='9'", "ActivityValue='80' RewardItemTemplateID=''"}},
         {"8:1: tier 2 left out: The RewardItemList's size is 0: the tier lists no item id, so the module leaves it out [left-out]"},
         dacheck::kChanges},
        {"a reward no player can claim needs more sign-ins", {{"Index='1' SignInNum='3'", "Index='7' SignInNum='3'"}},
         {{"SignInNum='3'", "SignInNum='31'"}}, {"11:1: sign-in reward 7 now needs 31 sign-ins instead of 3 [sign-in]"},
         dacheck::kChanges, {"!<span class=\"tag lost\">"}},
        {"sign-ins only the long months reach", {}, {{"SignInNum='3'", "SignInNum='31'"}},
         {"11:1: sign-in reward 1 can no longer be claimed in February, April, June, September, November: it needs "
          "31 sign-ins, more than those months have days [unreachable]",
          "11:1: sign-in reward 1 now needs 31 sign-ins instead of 3 [sign-in]"},
         dacheck::kUnreachable, {"<span class=\"tag lost\">no longer in February, April, June, September, November</span>"}},
        {"sign-ins February of leap years no longer reaches", {{"SignInNum='3'", "SignInNum='29'"}},
         {{"SignInNum='29'", "SignInNum='30'"}},
         {"11:1: sign-in reward 1 can no longer be claimed in February of leap years: it needs 30 sign-ins, more "
          "than those months have days [unreachable]",
          "11:1: sign-in reward 1 now needs 30 sign-ins instead of 29 [sign-in]"},
         dacheck::kUnreachable},
        {"sign-ins the short months reach again", {{"SignInNum='3'", "SignInNum='31'"}}, {{"SignInNum='31'", "SignInNum='28'"}},
         {"11:1: sign-in reward 1 can now be claimed in February, April, June, September, November too (it needs 28 "
          "sign-ins); before, it needs 31 sign-ins [reachable]",
          "11:1: sign-in reward 1 now needs 28 sign-ins instead of 31 [sign-in]"},
         dacheck::kChanges, {"<span class=\"tag won\">now also in February, April, June, September, November</span>"}},
        {"sign-ins within the longest month", {{"SignInNum='3'", "SignInNum='32'"}}, {{"SignInNum='32'", "SignInNum='31'"}},
         {"11:1: sign-in reward 1 can now be claimed (it needs 31 sign-ins); before, it needs 32 sign-ins, and a "
          "month counts at most 31 [reachable]",
          "11:1: sign-in reward 1 now needs 31 sign-ins instead of 32 [sign-in]"},
         dacheck::kChanges},
        {"an item added to a reward nobody can claim", {{"SignInNum='3'", "SignInNum='32'"}},
         {{"RewardValue='500'/></R>", "RewardValue='500'/><I RewardType='0' RewardValue='1'/></R>"}},
         {"11:130: item 2 of sign-in reward 1 added: it gives 1 of RewardType 0 [sign-in]"}, dacheck::kChanges},
        {"an old file that does not load, compared entry by entry", {{"<A Type='2'", "<A Type='99'"}},
         {{"<A Type='99'", "<A Type='2'"}},
         {"old 4:1: error: The value of Type is invalid",
          "old: the module would not start with it; compared entry by entry, without the entries in error.",
          "8:1: tier 2 can now be claimed (it needs 90 activity value, within the 100 a whole day gives); before, it "
          "needs 90 activity value, more than the 40 a whole day gives [reachable]",
          "3:1: " + day + "100 activity value instead of 40 (every listed completion count reached) [day-maximum]",
          "4:1: activity row added: Type 2 at 3 completions gives 60 activity value [row]"},
         dacheck::kChanges},
        {"a new file that does not parse", {}, {{"RewardItemNum='2'/>", "RewardItemNum='2'>"}},
         {"9:1: error: Error reading end tag."}, dacheck::kUnreadable,
         {"<p class=\"none\">Not compared: the module would not start with this file.</p>"},
         "new: the module would not start with it: players would lose every reward of old (2 tiers, 1 sign-in reward)."},
        {"a new file with two errors", {}, {{"<A Type='1'", "<A Type='99'"}, {"<A Type='2'", "<A Type='98'"}},
         {"3:1: error: The value of Type is invalid"}, dacheck::kUnreadable},
        {"a new file that cannot be read", {}, {}, {"new: error: it is a folder, not a file"}, dacheck::kUnreadable, {},
         "new: the module would not start with it: players would lose every reward of old (2 tiers, 1 sign-in reward).", "new"},
        {"an old file that cannot be read: compared as an empty one", {}, {},
         {"old: error: it is a folder, not a file",
          "7:1: tier 1 added: it needs 30 activity value; gives 100 money, 50 bound money, 1 of items 7, 8; players can claim it [reachable]",
          "8:1: tier 2 added: it needs 90 activity value; gives 0 money, 0 bound money, 2 of items 9; players can claim it [reachable]",
          "11:1: sign-in reward 1 added: it needs 3 sign-ins and gives 2 items [reachable]",
          "3:1: activity row added: Type 1 at 1 completions gives 40 activity value [row]",
          "3:1: " + day + "100 activity value instead of 0 (every listed completion count reached) [day-maximum]",
          "4:1: activity row added: Type 2 at 3 completions gives 60 activity value [row]"},
         dacheck::kUnreadable, {}, "new: 6 changes for players against old.", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old side gets the shared edits only, the new side the shared edits and then its own.
        const Reviewed before = Review(edit(base, c.both));
        const Reviewed after = Review(edit(edit(base, c.both), c.after));
        dacheck::ConfigSide oldSide = before.Side("old"), newSide = after.Side("new");
        (c.unreadable == "old" ? oldSide : newSide).unreadable = c.unreadable.empty() ? "" : "it is a folder, not a file";
        const dacheck::Names names;
        // names has nothing set, so kinds show as bare numbers such as RewardType 1.
        const dacheck::ChangeReview review = dacheck::ReviewChange(oldSide, newSide, names, false);
        Lines lines;  // "8:1: message [kind]" in the new file, "old 4:1: ..." in the old one
        // Review lines start with a file name and colon, four characters for old and new; where a
        // digit follows, that prefix is dropped, or written "old " for the old file, so "new:8:1:
        // ..." becomes "8:1: ...". Lines with no place after the prefix, such as "old: the module
        // would not start...", are kept whole.
        for (std::string line : review.lines) {
            if (std::isdigit(static_cast<unsigned char>(line[4]))) line = (line[0] == 'o' ? "old " : "") + line.substr(4);
            // Erasing eight characters from ": change: " leaves ": ", so "8:1: change: tier 2"
            // becomes "8:1: tier 2".
            if (line.find(": change: ") != std::string::npos) line.erase(line.find(": change: "), 8);
            lines.push_back(line);
        }
        // The lines are compared whole and in order, so a change that moves elsewhere in the
        // report fails the case.
        EXPECT_EQ(lines, c.changes);
        EXPECT_EQ(review.status, c.status);
        // The summary is checked only where a case gives one.
        if (!c.summary.empty()) {
            EXPECT_EQ(review.summary, c.summary);
        }
        // Every finding on the new file (a line of it when it loads), the old file's place related.
        for (const dacheck::Finding& f : review.findings) {
            EXPECT_EQ(f.file, "new") << f.message;
            EXPECT_TRUE(f.line > 0 || review.status == dacheck::kUnreadable || f.rule == "load-error") << f.message;
            EXPECT_TRUE(f.oldFile.empty() || f.oldFile == "old") << f.message;
        }
        // The change page is drawn only for cases that list texts to look for.
        if (!c.page.empty()) {
            std::ostringstream page;
            dacheck::WritePage(page, dacheck::ChangePage(oldSide, newSide, review, names, false));
            for (const std::string& text : c.page) {
                const bool absent = text[0] == '!';  // "!TEXT": not on the page
                EXPECT_EQ(page.str().find(text.substr(absent ? 1 : 0)) == std::string::npos, absent) << text;
            }
        }
    }
}

// SARIF's texts are JSON strings of valid UTF-8, whatever the file's bytes.
TEST(DacheckSarif, TextsAreValidJson) {
    EXPECT_EQ(dacheck::JsonText("a\"b\\c\n\t\x01\x1F\x7F"), "a\\\"b\\\\c\\u000A\\u0009\\u0001\\u001F\\u007F");
    EXPECT_EQ(dacheck::JsonText("\xE6\xB0\xB4 \xF0\x9F\x98\x80"), "\xE6\xB0\xB4 \xF0\x9F\x98\x80");  // kept as they are
    // GBK bytes, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF: each byte U+FFFD.
    EXPECT_EQ(dacheck::JsonText("\xC4\xE3|\xE6\xB0|\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80"),
              "\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|"
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
