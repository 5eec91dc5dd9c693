/*
 * Tests DailyActivityConfig, which loads an XML configuration of daily activities keyed by Type
 * and CompleteNum, activity reward tiers and sign-in rewards. The fixture wraps a body in a root
 * element, writes it to a temporary directory, loads it and reads back the lines that were logged.
 * Most tests check which rows are stored, replaced or rejected, and with what message. Others
 * check the collecting mode, where LoadConfigFile fills Problems and Places, and the memory a load
 * takes. The rest cover the key hash, the TableMemory allocator, and copies and moves of a loaded
 * configuration.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "dailyactivity/DailyActivityConfig.h"
#include "CountingAllocation.h"
#include "TempDir.h"
#include "zor/Files.h"
#include "zor/Log.h"

namespace {

// Each test gets its own directory, configuration and capture. Several tests load into the same
// configuration more than once, and the capture is not cleared between those loads, so their
// messages pile up in order.
struct ConfigTest : ::testing::Test {
    TempDir dir;
    DailyActivityConfig config;
    zor::LogCapture capture;

    bool Load(const std::string& body) {
        // Every call writes the same file name, so each Load overwrites the file the previous one
        // read.
        std::string file = dir.Write("Config.xml", "<Config>" + body + "</Config>");
        return config.LoadConfigFile(file);
    }
    // Texts of the lines written without a level.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& r : capture.Records()) {
            // The check runs per record: a line with a level fails the test, but its text is still
            // returned so the message comparisons stay meaningful.
            EXPECT_FALSE(r.HasLevel()) << r.text;
            out.push_back(r.text);
        }
        return out;
    }
    int Score(int type, int completeNum) const {
        // A lookup that misses leaves the score untouched (RepeatedKeyKeepsTheLaterScore shows
        // this), so -1 here means no entry, as long as no row stores -1.
        int score = -1;
        config.FindDailyActivity(_DailyActivityKey{type, completeNum}, score);
        return score;
    }
};

TEST_F(ConfigTest, SampleConfigurationLoads) {
    // Loads the sample configuration by its relative default path, the one FileName returns.
    ASSERT_TRUE(config.LoadConfig());  // tests run in the project's root
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(config.DailyActivities().size(), 59u);
    // Every Type from 0 through 22, the highest Type accepted, has a positive score at CompleteNum
    // 1.
    for (int type = 0; type <= 22; ++type) EXPECT_GT(Score(type, 1), 0) << type;
    EXPECT_EQ(config.ActivityRewards().size(), 4u);
    EXPECT_EQ(config.GetActivityReward(4).RewardItemList[0], 4294967297LL);
    EXPECT_EQ(config.SignInRewards().size(), 5u);
    EXPECT_EQ(config.GetSignInReward(5).ItemRewardList.size(), 3u);
    EXPECT_EQ(DailyActivityConfig::FileName(), "config\\DailyActivity\\Config.xml");
}

TEST_F(ConfigTest, TypeRange) {
    EXPECT_TRUE(Load("<DailyActivity><A Type='22' CompleteNum='1' RewardScore='5'/></DailyActivity>"));
    EXPECT_EQ(Score(22, 1), 5);
    // An empty string leaves the Type attribute out. Being absent or non-numeric gives the same
    // message as being out of range.
    for (const char* bad : {"Type='23'", "Type='-1'", "", "Type='abc'"}) {
        capture.Clear();
        // A fresh configuration and a cleared capture per case, so each case expects exactly one
        // message of its own.
        DailyActivityConfig fresh;
        std::string file = dir.Write("Bad.xml", std::string("<C><DailyActivity><A ") + bad +
                                                    " CompleteNum='1' RewardScore='5'/></DailyActivity></C>");
        EXPECT_FALSE(fresh.LoadConfigFile(file)) << bad;
        EXPECT_EQ(Messages(), std::vector<std::string>{"The value of Type is invalid"});
    }
}

// A row that omits CompleteNum or RewardScore takes the last value read. The second row becomes
// (2,3) with 7; the third sets 5 and keeps 7. The fourth, in a later section, still gets 5 and 7.
// That makes four distinct keys.
TEST_F(ConfigTest, CompleteNumAndRewardScoreCarryOver) {
    ASSERT_TRUE(Load("<DailyActivity><A Type='1' CompleteNum='3' RewardScore='7'/><A Type='2'/>"
                     "<A Type='2' CompleteNum='5'/></DailyActivity>"
                     "<DailyActivity><A Type='4'/></DailyActivity>"));
    EXPECT_EQ(Score(1, 3), 7);
    EXPECT_EQ(Score(2, 3), 7);
    EXPECT_EQ(Score(2, 5), 7);
    EXPECT_EQ(Score(4, 5), 7);  // holders live for the whole load, across sections
    EXPECT_EQ(config.DailyActivities().size(), 4u);
}

TEST_F(ConfigTest, FirstEntryWithoutHoldersFails) {
    // On the first row of a load there is no earlier CompleteNum to take, so leaving it out fails
    // the load.
    EXPECT_FALSE(Load("<DailyActivity><A Type='1' RewardScore='7'/></DailyActivity>"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"The value of CompleteNum is invalid"});
    // A separate configuration, so the second case starts with nothing carried over from the
    // first.
    DailyActivityConfig other;
    capture.Clear();
    EXPECT_FALSE(other.LoadConfigFile(dir.Write("B.xml", "<C><DailyActivity><A Type='1' CompleteNum='2'/></DailyActivity></C>")));
    EXPECT_EQ(Messages(), std::vector<std::string>{"The value of RewardScore is invalid"});
}

// The key is the pair (Type, CompleteNum). A repeated pair overwrites the earlier score without
// failing, and (1,4) in between is kept as its own entry.
TEST_F(ConfigTest, RepeatedKeyKeepsTheLaterScore) {
    ASSERT_TRUE(Load("<DailyActivity><A Type='1' CompleteNum='3' RewardScore='7'/>"
                     "<A Type='1' CompleteNum='4' RewardScore='8'/><A Type='1' CompleteNum='3' RewardScore='9'/>"
                     "</DailyActivity>"));
    EXPECT_EQ(Score(1, 3), 9);
    EXPECT_EQ(Score(1, 4), 8);
    int untouched = 42;
    // A miss returns false and does not write the output parameter.
    EXPECT_FALSE(config.FindDailyActivity(_DailyActivityKey{1, 5}, untouched));
    EXPECT_EQ(untouched, 42);
}

TEST_F(ConfigTest, NumbersReadLikePercentD) {
    // Numbers are read like scanf's %d: " 3x" gives 3 and "12abc" gives 12, skipping leading space
    // and ignoring trailing text.
    ASSERT_TRUE(Load("<DailyActivity><A Type=' 3x' CompleteNum='12abc' RewardScore='99999999999'/></DailyActivity>"));
    EXPECT_EQ(Score(3, 12), INT_MAX);  // out of range saturates
}

// RewardItemTemplateID is a comma-separated list of ids. A space after a comma is accepted, and
// ids above the 32-bit range are kept whole.
TEST_F(ConfigTest, ActivityRewardItemLists) {
    ASSERT_TRUE(Load("<ActivityReward>"
                     "<T Index='1' ActivityValue='10' RewardMoney='5' RewardBindMoney='6' RewardItemTemplateID='1001,1002,1003' RewardItemNum='2'/>"
                     "<T Index='2' ActivityValue='20' RewardItemTemplateID='1001, 1002'/>"
                     "<T Index='3' ActivityValue='30' RewardItemTemplateID='9876543210'/>"
                     "</ActivityReward>"));
    // GetActivityReward hands back a reference into the table, so it stays valid only while the
    // configuration does.
    const _ActivityReward& one = config.GetActivityReward(1);
    ASSERT_EQ(one.RewardItemList.size(), 3u);
    EXPECT_EQ(one.RewardItemList[2], 1003);
    EXPECT_EQ(one.RewardMoney, 5);
    EXPECT_EQ(one.RewardBindMoney, 6);
    EXPECT_EQ(one.RewardItemNum, 2);
    const _ActivityReward& two = config.GetActivityReward(2);
    ASSERT_EQ(two.RewardItemList.size(), 2u);
    EXPECT_EQ(two.RewardItemList[1], 1002);
    EXPECT_EQ(config.GetActivityReward(3).RewardItemList[0], 9876543210LL);
}

// An empty, missing or all-comma id list drops the tier with a warning, yet the load still
// succeeds.
TEST_F(ConfigTest, EmptyItemListDropsTheEntryWithAWarning) {
    ASSERT_TRUE(Load("<ActivityReward><T Index='1' ActivityValue='10' RewardItemTemplateID=''/>"
                     "<T Index='2' ActivityValue='10'/>"
                     "<T Index='3' ActivityValue='10' RewardItemTemplateID=',,'/>"
                     "<T Index='4' ActivityValue='10' RewardItemTemplateID='5'/></ActivityReward>"));
    // One warning for each dropped tier, none for tier 4.
    EXPECT_EQ(Messages(), std::vector<std::string>(3, "Warning:The RewardItemList's size is 0"));
    for (int index : {1, 2, 3}) {
        EXPECT_FALSE(config.HasActivityReward(index));
        // A missing Index yields the one shared empty object, which the test compares by address.
        EXPECT_EQ(&config.GetActivityReward(index), &DailyActivityConfig::EmptyActivityReward());
    }
    EXPECT_TRUE(config.HasActivityReward(4));
}

// A repeated Index replaces the earlier entry, for tiers and sign-in rewards alike, without
// failing the load.
TEST_F(ConfigTest, LaterOfTwoEqualIndexesWins) {
    ASSERT_TRUE(Load("<ActivityReward><T Index='1' ActivityValue='10' RewardItemTemplateID='1'/>"
                     "<T Index='1' ActivityValue='20' RewardItemTemplateID='2'/></ActivityReward>"
                     "<SignInReward><R Index='1' SignInNum='3'/><R Index='1' SignInNum='4'/></SignInReward>"));
    EXPECT_EQ(config.GetActivityReward(1).ActivityValue, 20);
    EXPECT_EQ(config.GetSignInReward(1).SignInNum, 4);
}

TEST_F(ConfigTest, ActivityRewardChecks) {
    // Each of these loads stops at its one fault. The messages are checked together after both
    // loads, since the capture is not cleared.
    EXPECT_FALSE(Load("<ActivityReward><T ActivityValue='10' RewardItemTemplateID='1'/></ActivityReward>"));
    EXPECT_FALSE(Load("<ActivityReward><T Index='1' ActivityValue='0' RewardItemTemplateID='1'/></ActivityReward>"));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The value of Index is invalid", "The value of ActivityValue is invalid"}));
}

TEST_F(ConfigTest, SignInItemChecks) {
    // Item kind 3 is checked on its count rather than its amount, so RewardValue 0 passes here. A
    // missing RewardType reads as -1 and other missing numbers read as 0. Text and comments inside
    // a reward are ignored, and a reward with no items is still stored.
    ASSERT_TRUE(Load("<SignInReward><R Index='3' SignInNum='1'>"
                     "<I RewardType='3' RewardItemTemplateID='4294967297' RewardItemNum='1'/></R>"
                     "<R Index='1' SignInNum='2'>"
                     "<I RewardType='3' RewardValue='0' RewardItemTemplateID='-5' RewardItemNum='5'/>"
                     "<I RewardValue='4'/>"
                     "<I RewardType='7'/>"
                     "text<!-- comment -->"
                     "</R><R Index='2' SignInNum='1'/></SignInReward>"));
    const _SignInReward& r = config.GetSignInReward(1);
    ASSERT_EQ(r.ItemRewardList.size(), 3u);
    EXPECT_EQ(r.ItemRewardList[0].RewardItemTemplateID, -5);
    EXPECT_EQ(r.ItemRewardList[0].RewardItemNum, 5);
    EXPECT_EQ(r.ItemRewardList[1].RewardType, -1);
    EXPECT_EQ(r.ItemRewardList[1].RewardValue, 4);
    const _SignInItemReward& seven = r.ItemRewardList[2];
    EXPECT_EQ(seven.RewardType, 7);
    EXPECT_EQ(seven.RewardValue, 0);
    EXPECT_EQ(seven.RewardItemTemplateID, 0);
    EXPECT_EQ(seven.RewardItemNum, 0);
    EXPECT_TRUE(config.HasSignInReward(2));
    EXPECT_TRUE(config.GetSignInReward(2).ItemRewardList.empty());
    // A sign-in item's id is read as a 32-bit number (an activity tier's ids are 64-bit).
    EXPECT_EQ(config.GetSignInReward(3).ItemRewardList.at(0).RewardItemTemplateID, 2147483647);
    EXPECT_TRUE(Messages().empty());

    // Every amount kind (and the kind of a missing attribute) needs an amount above 0; an item
    // kind needs a count above 0; kinds above 3 pass both checks.
    for (const char* good : {"<I RewardType='1' RewardValue='1'/>", "<I RewardType='2' RewardValue='1'/>",
                             "<I RewardType='3' RewardItemNum='1'/>", "<I RewardType='4'/>"}) {
        capture.Clear();
        EXPECT_TRUE(Load(std::string("<SignInReward><R Index='8' SignInNum='1'>") + good + "</R></SignInReward>")) << good;
    }
    // Negative kinds such as -7 are held to the amount rule like 0, 1 and 2. A missing RewardValue
    // counts as 0.
    for (const char* bad : {"<I RewardType='0' RewardValue='0'/>", "<I RewardType='1' RewardValue='0'/>",
                            "<I RewardType='2' RewardValue='0'/>", "<I RewardType='2' RewardValue='-1'/>",
                            "<I RewardType='-7' RewardValue='0'/>", "<I RewardValue='0'/>", "<I/>"}) {
        capture.Clear();
        EXPECT_FALSE(Load(std::string("<SignInReward><R Index='9' SignInNum='1'>") + bad + "</R></SignInReward>"));
        EXPECT_EQ(Messages(), std::vector<std::string>{"The SignInReward value Must be > 0"}) << bad;
    }
    capture.Clear();
    // Kind 3 without RewardItemNum reads a count of 0 and fails on the count check instead of the
    // amount check.
    EXPECT_FALSE(Load("<SignInReward><R Index='9' SignInNum='1'><I RewardType='3' RewardItemTemplateID='1'/></R></SignInReward>"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"The SignInReward Item Num Must be > 0"});
    capture.Clear();
    // A reward without SignInNum fails, and an Index of 0 fails. The capture is not cleared
    // between these two loads, so both messages are expected.
    EXPECT_FALSE(Load("<SignInReward><R Index='9'/></SignInReward>"));
    EXPECT_FALSE(Load("<SignInReward><R Index='0' SignInNum='1'/></SignInReward>"));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The value of SignInNum is invalid", "The value of Index is invalid"}));
    // None of the failed loads above stored Index 9.
    EXPECT_FALSE(config.HasSignInReward(9));
}

TEST_F(ConfigTest, UnknownAndLowerCaseSectionsAreSkipped) {
    // Section names are case-sensitive. Unknown or lowercase elements and stray text are skipped
    // unread, so Type 99 never reaches its check and nothing is logged.
    ASSERT_TRUE(Load("<dailyactivity><A Type='99'/></dailyactivity><Other/>text"));
    EXPECT_TRUE(config.DailyActivities().empty());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ConfigTest, EmptyRootAndEmptyTables) {
    // Before any load, lookups return the shared empty objects: SignInNum 0 and no items.
    EXPECT_FALSE(config.HasActivityReward(1));
    EXPECT_EQ(&config.GetSignInReward(1), &DailyActivityConfig::EmptySignInReward());
    EXPECT_EQ(config.GetSignInReward(1).SignInNum, 0);
    EXPECT_TRUE(config.GetSignInReward(1).ItemRewardList.empty());
    EXPECT_TRUE(Load(""));
    EXPECT_TRUE(Messages().empty());
}

// Texts the parser gives up on without an error, or that hold no root element: each is a
// failed load with its line, never an empty configuration.
TEST_F(ConfigTest, BrokenOrRootlessDocumentsFailTheLoad) {
    // Type 99 would fail with its own message if it were read. Expecting only the load-fail line
    // shows that none of these bodies gets as far as its rows.
    const std::string rows = "<C><DailyActivity><A Type='99'/></DailyActivity></C>";
    const std::vector<std::string> bodies = {
        "<?xml version='1.0'?><!DOCTYPE C [ <!ELEMENT C ANY> ]>" + rows,
        "<?xml version='1.0'?>]" + rows,
        "<?xml version='1.0'?><",
        "</a>",
        "<",
        "<!--" + rows,
        "<?xml version='1.0'?><!-- nothing -->",
    };
    for (size_t i = 0; i < bodies.size(); ++i) {
        capture.Clear();
        const std::string file = dir.Write("broken" + std::to_string(i) + ".xml", bodies[i]);
        EXPECT_FALSE(config.LoadConfigFile(file)) << bodies[i];
        // A failed parse logs the file's path followed by " load fail!".
        EXPECT_EQ(Messages(), std::vector<std::string>{file + " load fail!"}) << bodies[i];
        std::vector<DailyActivityConfig::Problem> problems;
        // In collecting mode the same failure becomes exactly one Problem instead.
        EXPECT_FALSE(config.LoadConfigFile(file, &problems));
        ASSERT_EQ(problems.size(), 1u);
        // Even a one-character document gets a line number of 1 or more.
        EXPECT_GT(problems[0].row, 0) << problems[0].message;
    }
    EXPECT_TRUE(config.DailyActivities().empty());
}

// Keys of any Type hash without undefined behaviour (the sanitizer build checks), and apart.
TEST(DailyActivityKey, HashesEveryTypeApart) {
    // Thirty keys, with extreme values on both sides, must give thirty different hash values.
    _DailyActivityKeyHash hash;
    std::set<size_t> seen;
    for (int type : {INT_MIN, -1, 0, 1, 22, INT_MAX}) {
        for (int count : {INT_MIN, -1, 0, 1, INT_MAX}) seen.insert(hash(_DailyActivityKey{type, count}));
    }
    EXPECT_EQ(seen.size(), 30u);
}

TEST_F(ConfigTest, FailureHalfWayKeepsWhatWasStored) {
    // The load stops at Type 30. Entries stored before it stay; the row after it and the later
    // SignInReward section are never read.
    EXPECT_FALSE(Load("<ActivityReward><T Index='1' ActivityValue='10' RewardItemTemplateID='1'/></ActivityReward>"
                      "<DailyActivity><A Type='1' CompleteNum='1' RewardScore='2'/><A Type='30'/>"
                      "<A Type='2' CompleteNum='1' RewardScore='2'/></DailyActivity>"
                      "<SignInReward><R Index='1' SignInNum='1'/></SignInReward>"));
    EXPECT_TRUE(config.HasActivityReward(1));
    EXPECT_EQ(Score(1, 1), 2);
    EXPECT_EQ(Score(2, 1), -1);
    EXPECT_FALSE(config.HasSignInReward(1));
}

TEST_F(ConfigTest, UnreadableFileIsReported) {
    // A missing file and malformed XML both report the same " load fail!" line with their own
    // path.
    EXPECT_FALSE(config.LoadConfigFile(dir.Path("missing.xml")));
    EXPECT_FALSE(config.LoadConfigFile(dir.Write("broken.xml", "<Config><DailyActivity></Config>")));
    EXPECT_EQ(Messages(), (std::vector<std::string>{dir.Path("missing.xml") + " load fail!",
                                                    dir.Path("broken.xml") + " load fail!"}));
}

// A sign-in reward that replaces one of its Index leaves only its own items' places.
TEST_F(ConfigTest, PlacesOfAReplacedEntryAreItsReplacements) {
    std::vector<DailyActivityConfig::Problem> problems;
    // Places maps each stored entry to where it came from. Sign-in items are keyed by (Index,
    // position in the item list).
    DailyActivityConfig::Places places;
    EXPECT_TRUE(config.LoadConfigFile(dir.Write("Config.xml", "<C><SignInReward>\n"
                                                              "<R Index='1' SignInNum='1'><I RewardType='0' RewardValue='1'/><I RewardType='0' RewardValue='2'/></R>\n"
                                                              "<R Index='1' SignInNum='2'><I RewardType='0' RewardValue='3'/></R>\n"
                                                              "</SignInReward></C>"),
                                      &problems, &places));
    ASSERT_EQ(places.signInItems.size(), 1u);
    EXPECT_EQ(places.signInItems.at({1, 0}).row, 3);
    EXPECT_EQ(places.signInRewards.at(1).row, 3);
    // A repeated Index is reported as a "repeated" problem, but the load still returns true.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, "repeated");
}

// In collecting mode the load goes on past errors. Problems come back in file order, each with its
// row, and the repeat message names the line of the row it replaces.
TEST_F(ConfigTest, CollectingModeReportsEveryProblemWithItsPlace) {
    std::string file = dir.Write("Config.xml",
                                 "<Config>\n"
                                 "  <DailyActivity>\n"
                                 "    <A Type='40' CompleteNum='1' RewardScore='1'/>\n"
                                 "    <A Type='2' CompleteNum='1' RewardScore='1'/>\n"
                                 "    <A Type='2' CompleteNum='1' RewardScore='4'/>\n"
                                 "  </DailyActivity>\n"
                                 "  <ActivityReward><T Index='1' ActivityValue='5'/></ActivityReward>\n"
                                 "  <SignInReward><R Index='1' SignInNum='1'><I RewardType='0'/></R></SignInReward>\n"
                                 "</Config>\n");
    std::vector<DailyActivityConfig::Problem> problems;
    EXPECT_FALSE(config.LoadConfigFile(file, &problems));  // no places asked for: the advice needs them all the same
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0].message, "The value of Type is invalid");
    EXPECT_EQ(problems[0].row, 3);
    // Column 5 is where the element starts after four spaces of indentation, counting from 1.
    EXPECT_EQ(problems[0].column, 5);
    EXPECT_EQ(problems[1].message, "the row of Type 2 with CompleteNum 1 repeats the one on line 4; the later one is kept");
    EXPECT_EQ(problems[1].kind, "repeated");
    EXPECT_EQ(problems[2].message, "Warning:The RewardItemList's size is 0");
    EXPECT_EQ(problems[2].row, 7);
    EXPECT_EQ(problems[3].message, "The SignInReward value Must be > 0");
    EXPECT_EQ(problems[3].row, 8);
    EXPECT_EQ(Score(2, 1), 4);  // the load went on
    // Even in collecting mode, a sign-in reward that fails its check is not stored.
    EXPECT_FALSE(config.HasSignInReward(1));
}

// The checker's advice on a reward kind the game does not know, on both sides of 0..3; the
// attribute's absence reads as -1, a kind of its own.
TEST_F(ConfigTest, UnknownRewardKindsAreAdvisedOn) {
    // Kinds -1, missing, 4 and INT_MIN each give one "unknown-kind" advice, while the load still
    // succeeds. Kinds 0 and 3 give none.
    for (const std::string kind : {"RewardType='-1' ", "", "RewardType='4' ", "RewardType='-2147483648' "}) {
        std::vector<DailyActivityConfig::Problem> problems;
        EXPECT_TRUE(config.LoadConfigFile(dir.Write("K.xml", "<C><SignInReward><R Index='1' SignInNum='1'><I " + kind +
                                                                  "RewardValue='3' RewardItemNum='1'/></R></SignInReward></C>"),
                                          &problems));
        ASSERT_EQ(problems.size(), 1u) << kind;
        // rfind with position 0 tests that the message starts with "RewardType ".
        EXPECT_EQ(problems[0].message.rfind("RewardType ", 0), 0u) << problems[0].message;
        EXPECT_EQ(problems[0].kind, "unknown-kind");
    }
    for (const std::string kind : {"0", "3"}) {
        std::vector<DailyActivityConfig::Problem> problems;
        EXPECT_TRUE(config.LoadConfigFile(dir.Write("K.xml", "<C><SignInReward><R Index='1' SignInNum='1'><I RewardType='" + kind +
                                                                  "' RewardValue='3' RewardItemNum='1'/></R></SignInReward></C>"),
                                          &problems));
        EXPECT_TRUE(problems.empty()) << kind;
    }
    EXPECT_TRUE(Messages().empty());  // advice is never logged
}

// A file is held once while it loads (a configuration of many small rows: no other block is
// as large as the file).
TEST_F(ConfigTest, TheFileIsHeldOnceWhileItLoads) {
    // Without allocation counting the test is skipped, not failed.
    if (!counting::Available()) GTEST_SKIP() << "allocations are not counted on this platform";
    std::string rows;
    // Forty thousand rows. Type cycles through 0..22 while CompleteNum is unique, so every row is
    // its own key.
    for (int i = 0; i < 40000; ++i) rows += "<A Type='" + std::to_string(i % 23) + "' CompleteNum='" + std::to_string(i + 1) + "' RewardScore='3'/>\n";
    const std::string file = dir.Write("Config.xml", "<Config><DailyActivity>\n" + rows + "</DailyActivity></Config>");
    const size_t size = TempDir::Read(file).size();
    // Starts counting from here, giving the counter the file's size.
    counting::Reset(size);
    ASSERT_TRUE(config.LoadConfigFile(file));
    // A peak of one block the size of the file means the text is never held twice during the load.
    EXPECT_EQ(counting::PeakBigBlocks(), 1);
}

// A huge item list is read piece by piece: the memory it takes stays a few times the file.
TEST_F(ConfigTest, HugeItemListsAreReadPieceByPiece) {
    if (!counting::Available()) GTEST_SKIP() << "allocations are not counted on this platform";
    std::string ids;
    // 8 << 20 is 8 MiB. Each "1234567," is 8 bytes, so the list holds 1048576 ids, as ids.size() /
    // 8 predicts.
    ids.reserve(8 << 20);
    while (ids.size() < (8u << 20)) ids += "1234567,";
    const std::string file = dir.Write("Config.xml", "<Config><ActivityReward><T Index='1' ActivityValue='1' RewardItemTemplateID='" + ids + "'/></ActivityReward></Config>");
    const size_t size = TempDir::Read(file).size();
    counting::Reset(size);
    ASSERT_TRUE(config.LoadConfigFile(file));
    EXPECT_EQ(config.GetActivityReward(1).RewardItemList.size(), ids.size() / 8);
    // Stored as 64-bit values, those ids alone take 8 MiB, about the size of the file, so the
    // bound allows parsing overhead but not several whole copies of the text.
    EXPECT_LT(counting::PeakGrowth(), 6 * size) << "peak " << counting::PeakGrowth() << " for a file of " << size;
}

// The tables' memory: every block aligned as asked and apart from the others, whatever sizes
// and alignments follow each other (one larger than any block included).
TEST(TableMemory, BlocksAreAlignedAndApart) {
    // Each row below is (size, alignment), asked of one TableMemory in turn.
    TableMemory memory;
    constexpr size_t kMost = alignof(std::max_align_t);  // the most it is asked for
    const std::pair<size_t, size_t> rows[] = {{1, 1}, {8, 8}, {3, 2}, {16, kMost}, {100000, 8}, {4, 4}, {1, kMost}, {2000, 8}};
    std::vector<std::pair<uintptr_t, size_t>> given;
    for (const auto& row : rows) {
        char* p = static_cast<char*>(memory.Allocate(row.first, row.second));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % row.second, 0u) << row.first << " bytes";
        // Filling the whole block means any overlap with another block would overwrite data the
        // sanitizer build watches.
        std::memset(p, 0x5A, row.first);
        given.emplace_back(reinterpret_cast<uintptr_t>(p), row.first);
    }
    std::sort(given.begin(), given.end());
    // Once sorted by address, each block must end at or before the next one begins.
    for (size_t i = 1; i < given.size(); ++i) EXPECT_LE(given[i - 1].first + given[i - 1].second, given[i].first);
}

// A copy, a configuration moved elsewhere and a table copied out each hold their own memory:
// they read the same once the configuration they came from is gone, and another has taken its
// place.
TEST_F(ConfigTest, CopiesAndMovesOutliveTheirSource) {
    auto source = std::make_unique<DailyActivityConfig>();
    auto moved = std::make_unique<DailyActivityConfig>();
    // Both configurations load the same sample file, so every copy below should match its counts.
    ASSERT_TRUE(source->LoadConfigFile(zor::GetConfigDirectory() + "/config/DailyActivity/Config.xml"));
    ASSERT_TRUE(moved->LoadConfigFile(zor::GetConfigDirectory() + "/config/DailyActivity/Config.xml"));
    const DailyActivityConfig copied(*source);
    DailyActivityConfig assigned;
    assigned = *source;
    // A table copied out by value, checked later for an allocator of its own.
    const DailyActivityConfig::ActivityRewardTable tiers = source->ActivityRewards();
    const DailyActivityConfig constructed(std::move(*moved));
    DailyActivityConfig moveAssigned;
    moveAssigned = std::move(*source);
    // Both sources are destroyed before the checks, so any copy still pointing into their memory
    // would read freed or reused bytes.
    source.reset();
    moved.reset();
    DailyActivityConfig other;  // in the memory the others gave back, as a rule
    ASSERT_TRUE(other.LoadConfigFile(dir.Write("Other.xml", R"(<Config>
        <ActivityReward><T Index="9" ActivityValue="1" RewardItemTemplateID="7"/></ActivityReward>
        <SignInReward><R Index="9" SignInNum="1"><I RewardValue="1"/></R></SignInReward></Config>)")));
    for (const DailyActivityConfig* c : {&copied, static_cast<const DailyActivityConfig*>(&assigned), &constructed,
                                         static_cast<const DailyActivityConfig*>(&moveAssigned)}) {
        EXPECT_EQ(c->DailyActivities().size(), 59u);
        ASSERT_EQ(c->ActivityRewards().size(), 4u);
        EXPECT_EQ(c->SignInRewards().size(), 5u);
        EXPECT_EQ(c->GetActivityReward(2).RewardItemList.size(), 2u);
        EXPECT_EQ(c->GetSignInReward(5).ItemRewardList.size(), 3u);
    }
    EXPECT_EQ(tiers.size(), 4u);
    EXPECT_EQ(tiers.at(2).ActivityValue, copied.GetActivityReward(2).ActivityValue);
    EXPECT_EQ(tiers.get_allocator().memory, nullptr) << "a table copied out lives on the heap, on its own";
}

}  // namespace
