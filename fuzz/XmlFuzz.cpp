// XML text from a file or the pack, plain or scrambled, read as a daily activity configuration,
// then reviewed and drawn as the designers' page as dacheck does.
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "dailyactivity/DailyActivityConfig.h"
#include "resource/XmlDocument.h"
#include "tools/dacheck/ConfigAdvice.h"
#include "tools/dacheck/ConfigPage.h"
#include "zor/Log.h"

namespace {
// A stream that keeps nothing.
struct Discard : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zor::LogCapture quiet;
    quiet.Clear();
    if (size > 1 << 20) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) XmlDocument::Scramble(&text[0], text.size());
        std::vector<DailyActivityConfig::Problem> problems;
        DailyActivityConfig::Places places;
        DailyActivityConfig collecting;
        bool clean = false;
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
        input.source = dacheck::ReadSource(text);
        const dacheck::Names names;
        const dacheck::Review review = dacheck::ReviewFile(input.source, problems, clean, collecting, places, names);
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
    }
    return 0;
}
