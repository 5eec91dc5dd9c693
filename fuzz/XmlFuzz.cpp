// XML text from a file or the pack, plain or scrambled, read as a daily activity configuration,
// then reviewed and drawn as the designers' page as dacheck does.
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "dailyactivity/DailyActivityConfig.h"
#include "resource/XmlDocument.h"
#include "tools/dacheck/ConfigAdvice.h"
#include "tools/dacheck/ConfigCompare.h"
#include "tools/dacheck/ConfigPage.h"
#include "tools/dacheck/ConfigSarif.h"
#include "zor/Log.h"

namespace {
// A stream that keeps nothing.
struct Discard : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
}  // namespace

namespace {
// A file as dacheck reads it, for a comparison.
struct Side {
    dacheck::SourceText source;
    DailyActivityConfig config;
    DailyActivityConfig::Places places;
    dacheck::Review review;
    bool clean = false;

    dacheck::ConfigSide Of(const char* file) const { return {file, "", &config, &places, &review, &source, clean}; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zor::LogCapture quiet;
    quiet.Clear();
    if (size > 1 << 20) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Every kind of entry, each a little apart from what a fuzzed file may hold.
    static const std::string kOther =
        "<C><DailyActivity><A Type='1' CompleteNum='1' RewardScore='40'/><A Type='2' CompleteNum='2' RewardScore='9'/>"
        "</DailyActivity><ActivityReward><T Index='1' ActivityValue='30' RewardItemTemplateID='7' RewardItemNum='1'/>"
        "<T Index='2' ActivityValue='45' RewardItemTemplateID='' RewardItemNum='1'/></ActivityReward><SignInReward>"
        "<R Index='1' SignInNum='29'><I RewardType='1' RewardValue='5'/><I RewardType='0' RewardValue='5'/></R>"
        "<R Index='2' SignInNum='31'/></SignInReward></C>";
    Side sides[2];
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1) XmlDocument::Scramble(&text[0], text.size());
        if (pass == 2) text = kOther;
        Side& side = sides[pass == 0 ? 0 : 1];
        side = Side();
        std::vector<DailyActivityConfig::Problem> problems;
        DailyActivityConfig::Places& places = side.places;
        DailyActivityConfig& collecting = side.config;
        bool& clean = side.clean;
        XmlDocument doc;
        if (doc.LoadMemory(text.data(), static_cast<int>(text.size()), TIXML_ENCODING_UNKNOWN)) {
            DailyActivityConfig config;
            config.LoadConfigDocument(doc);
            clean = collecting.LoadConfigDocument(doc, &problems, &places);
        } else {
            problems.push_back({doc.ErrorDesc(), doc.ErrorRow(), doc.ErrorCol(), ""});
        }
        dacheck::PageInput input;
        input.fileName = "Config.xml";
        side.source = dacheck::ReadSource(text);
        input.source = side.source;
        const dacheck::Names names;
        side.review = dacheck::ReviewFile(input.source, problems, clean, collecting, places, names);
        const dacheck::Review& review = side.review;
        input.loads = clean;
        input.strict = pass == 1;
        input.explain = true;
        input.notes = review.notes;
        input.silenced = review.silenced;
        input.config = &collecting;
        input.places = &places;
        Discard sink;
        std::ostream page(&sink);
        dacheck::WritePage(page, input);
        if (pass == 0) continue;
        // The fuzzed file reviewed as a change, either way round.
        for (int way = 0; way < 2; ++way) {
            const dacheck::ConfigSide before = sides[way].Of("old"), after = sides[1 - way].Of("new");
            const dacheck::ChangeReview change = dacheck::ReviewChange(before, after, names, true);
            dacheck::WriteSarif(page, change.findings);
            dacheck::WritePage(page, dacheck::ChangePage(before, after, change, names, true));
        }
    }
    return 0;
}
