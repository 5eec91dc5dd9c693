// XML text from a file or the pack, plain or scrambled, read as a daily activity configuration,
// then reviewed and drawn as the designers' page as dacheck does, and reviewed as a change from
// and to another configuration.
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
// A text read as dacheck reads a configuration, reviewed.
struct Side {
    dacheck::SourceText source;
    DailyActivityConfig config;
    DailyActivityConfig::Places places;
    dacheck::Review review;
    bool clean = false;

    explicit Side(const std::string& text) {
        std::vector<DailyActivityConfig::Problem> problems;
        XmlDocument doc;
        if (doc.LoadMemory(text.data(), static_cast<int>(text.size()), TIXML_ENCODING_UNKNOWN)) {
            DailyActivityConfig config;
            config.LoadConfigDocument(doc);
            clean = this->config.LoadConfigDocument(doc, &problems, &places);
        } else {
            problems.push_back({doc.ErrorDesc(), doc.ErrorRow(), doc.ErrorCol(), ""});
        }
        source = dacheck::ReadSource(text);
        review = dacheck::ReviewFile(source, problems, clean, config, places, dacheck::Names());
    }
    dacheck::ConfigSide Of(const char* file) const { return {file, "", &config, &places, &review, &source, clean}; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zor::LogCapture quiet;
    quiet.Clear();
    if (size > 1 << 20) return 0;
    // The other side of a change: every kind of entry, one left out, a short month.
    static const Side other(
        "<C><DailyActivity><A Type='1' CompleteNum='1' RewardScore='40'/><A Type='2' CompleteNum='2' RewardScore='9'/>"
        "</DailyActivity><ActivityReward><T Index='1' ActivityValue='30' RewardItemTemplateID='7' RewardItemNum='1'/>"
        "<T Index='2' ActivityValue='45' RewardItemTemplateID='' RewardItemNum='1'/></ActivityReward><SignInReward>"
        "<R Index='1' SignInNum='29'><I RewardType='1' RewardValue='5'/><I RewardType='0' RewardValue='5'/></R>"
        "<R Index='2' SignInNum='31'/></SignInReward></C>");
    const dacheck::Names names;
    Discard sink;
    std::ostream out(&sink);
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) XmlDocument::Scramble(&text[0], text.size());
        const Side side(text);
        dacheck::PageInput input;
        input.fileName = "Config.xml";
        input.source = side.source;
        input.loads = side.clean;
        input.strict = pass == 1;
        input.explain = true;
        input.notes = side.review.notes;
        input.silenced = side.review.silenced;
        input.config = &side.config;
        input.places = &side.places;
        dacheck::WritePage(out, input);
        if (pass == 1) break;
        // The text as a change, either way round; the page of the one that leads to it.
        const dacheck::ChangeReview away = dacheck::ReviewChange(side.Of("old"), other.Of("new"), names, true);
        dacheck::WriteSarif(out, away.findings);
        const dacheck::ChangeReview to = dacheck::ReviewChange(other.Of("old"), side.Of("new"), names, true);
        dacheck::WriteSarif(out, to.findings);
        dacheck::WritePage(out, dacheck::ChangePage(other.Of("old"), side.Of("new"), to, names, true));
    }
    return 0;
}
