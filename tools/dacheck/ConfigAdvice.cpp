/*
 * Collects what the loader accepts without complaint but that is likely a mistake, merges it with
 * the loader's own problems, and returns one report sorted by place in the file. ReviewFile drives
 * everything: it sorts the loader's problems into errors and advice and explains each entry the
 * loader left out. When the bytes parse as XML, it walks the document with Walker and, for a file
 * that loaded, adds the claim-rule and whole-day advice. Comments of the form `dacheck: intended
 * KIND` drop matching advice through Intentions. Names supplies display names from the string
 * table, and the Months helpers say in which months a sign-in count is reachable.
 */
#include "tools/dacheck/ConfigAdvice.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include <tinyxml.h>

#include "dailyactivity/ClaimLimits.h"
#include "platform/Platform.h"
#include "resource/StringTable.h"
#include "resource/XmlDocument.h"
#include "zor/Files.h"

namespace dacheck {

namespace {

std::string Str(long long n) { return std::to_string(n); }

// Row and column as the parser recorded them; every advice place and every intention key uses this
// pair, so Intentions::Covers matches them exactly.
Place PlaceOfNode(const TiXmlBase* node) { return Place{node->Row(), node->Column()}; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only space, tab, CR and LF count as blanks. A string of blanks gives "", because b catches up
// with e.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Up to 40 characters of a text, for a message.
std::string Quote(const std::string& text) {
    // A long text keeps its first 37 characters plus "...", so a quoted value is never more than
    // 40 characters between the backticks.
    std::string t = text.size() > 40 ? text.substr(0, 37) + "..." : text;
    return "`" + t + "`";
}

// An optional sign and decimal digits, nothing else.
bool IsPlainDecimal(const std::string& s) {
    // A lone sign has no digits: i then equals the size and the text is refused, so "-" and "+"
    // are not numbers.
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// Whether a plain decimal lies within [lo, hi].
bool Fits(const std::string& plain, long double lo, long double hi) {
    // Expects text that already passed IsPlainDecimal, so plain[0] exists and the rest is all
    // digits.
    const bool negative = plain[0] == '-';
    std::string digits = plain.substr(plain[0] == '-' || plain[0] == '+' ? 1 : 0);
    // Strips leading zeros but keeps at least one digit: "-0042" becomes "42" and then -42, and
    // "000" becomes "0".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // Longer than 20 significant digits is beyond any 64-bit range, so the text fails without
    // being summed; shorter texts are summed in long double to compare against INT or LLONG
    // bounds.
    if (digits.size() > 20) return false;
    long double v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    if (negative) v = -v;
    return v >= lo && v <= hi;
}

// The kinds of element whose attributes the loader reads.
struct ElementKind {
    // Text that is pasted after "of" in the unknown-attribute advice.
    const char* what;  // for messages: "a DailyActivity row"
    // Attribute names the loader reads for this kind, case-sensitive; these are also the
    // candidates Nearest may suggest.
    std::vector<std::string> attributes;
};
const ElementKind kRow{"a DailyActivity row", {"Type", "CompleteNum", "RewardScore"}};
const ElementKind kTier{"an ActivityReward tier",
                        {"Index", "ActivityValue", "RewardMoney", "RewardBindMoney", "RewardItemTemplateID", "RewardItemNum"}};
const ElementKind kReward{"a SignInReward reward", {"Index", "SignInNum"}};
const ElementKind kItem{"a sign-in reward's item", {"RewardType", "RewardValue", "RewardItemTemplateID", "RewardItemNum"}};
// Section names the root may hold; NotRead records left-out entries only under one of these names.
const std::vector<std::string> kSections = {"DailyActivity", "ActivityReward", "SignInReward"};

// Walks a parsed configuration in the loader's order and collects advice. It also records, through
// leftOut, the entries of sections the loader never reads. One Walker serves one Run, because
// completeNum_ and rewardScore_ carry across rows the way the loader carries them.
class Walker {
public:
    Walker(const TiXmlDocument& document, const TagScan& scan, const Names& names, std::vector<LeftOut>* leftOut)
        : names_(names), leftOut_(leftOut) {
        // The scan's start tags are the document's elements in the same order, when they agree.
        std::vector<const TiXmlElement*> elements;
        // Collect gathers elements depth first in document order, which is the order of start tags
        // in the text, so element i can be paired with scanned tag i.
        Collect(&document, elements);
        // When the counts differ, or at the first name that differs, tags_ stays or becomes empty,
        // and Attributes then gives no unquoted-value advice at all rather than pairing the wrong
        // tags.
        if (elements.size() == scan.starts.size()) {
            for (size_t i = 0; i < elements.size(); ++i) {
                if (elements[i]->ValueStr() != scan.starts[i].name) {
                    tags_.clear();
                    break;
                }
                tags_[elements[i]] = &scan.starts[i];
            }
        }
    }

    std::vector<Advice> Run(const TiXmlDocument& document) {
        const TiXmlElement* root = document.RootElement();
        // A document without a root element gives no advice; its failure is the loader's error.
        if (!root) return advice_;
        bool afterRoot = false;
        for (const TiXmlNode* n = document.FirstChild(); n; n = n->NextSibling()) {
            if (n == root) {
                afterRoot = true;
            } else if (afterRoot && n->ToElement()) {
                // The advice comes before NotRead, because NotRead labels the left-out entries
                // with advice_.back().
                Add("not-read", "`<" + n->ValueStr() + ">` comes after the root element `<" + root->ValueStr() +
                                    ">`: nothing after the root element is read",
                    PlaceOfNode(n));
                // The element's own name is used as the section name, so a DailyActivity section
                // after the root has its rows listed as left out.
                NotRead(n->ToElement(), n->ValueStr());
            }
        }
        for (const TiXmlNode* n = root->FirstChild(); n; n = n->NextSibling()) {
            const TiXmlElement* section = n->ToElement();
            if (!section) {
                // Comments and blank text between sections are passed over; only visible text is
                // advised on.
                TextNotRead(n, root);
                continue;
            }
            const std::string& name = section->ValueStr();
            if (name == "DailyActivity") {
                Section(section, &Walker::Row);
            } else if (name == "ActivityReward") {
                Section(section, &Walker::Tier);
            } else if (name == "SignInReward") {
                Section(section, &Walker::Reward);
            } else {
                // An unknown section is read as the section it most resembles, so a misspelt
                // `DailyActivty` has its rows listed as left-out DailyActivity rows.
                const std::string nearest = Nearest(name, kSections);
                Add("unknown-name",
                    Quote(name) + " is no section the loader reads" +
                        (nearest.empty() ? ": nothing in it is read" : "; did you mean `" + nearest + "`? Nothing in it is read"),
                    PlaceOfNode(section));
                NotRead(section, nearest);
            }
        }
        return advice_;
    }

private:
    static void Collect(const TiXmlNode* node, std::vector<const TiXmlElement*>& out) {
        for (const TiXmlNode* n = node->FirstChild(); n; n = n->NextSibling()) {
            if (const TiXmlElement* e = n->ToElement()) {
                out.push_back(e);
                Collect(e, out);
            }
        }
    }

    // Every advice from the walk carries false as its last field, unlike ClaimAdvice, which sets
    // it for never-claimable advice.
    void Add(const char* kind, const std::string& message, Place place, const std::string& detail = std::string()) {
        advice_.push_back(Advice{kind, message, detail, place, false});
    }

    // The entries of a section the loader does not read, as the entries of the section named
    // as, left out for the advice just given. Those without a key the loader could read are
    // not named.
    void NotRead(const TiXmlElement* section, const std::string& as) {
        using Table = DailyActivityConfig::Table;
        // Precondition: Add was just called, because the reason and kind come from advice_.back().
        // Sections with no close known name record nothing.
        if (!leftOut_ || std::find(kSections.begin(), kSections.end(), as) == kSections.end()) return;
        const Table table = as == "DailyActivity" ? Table::Daily : as == "ActivityReward" ? Table::Tier : Table::SignIn;
        for (const TiXmlElement* e = section->FirstChildElement(); e; e = e->NextSiblingElement()) {
            int first = 0, second = 0;
            // DailyActivity rows are keyed by Type and CompleteNum; tiers and sign-in rewards by
            // Index, with 0 as the second key. Entries whose key does not scan are left unnamed.
            const bool keyed = table == Table::Daily ? platform::ScanInt(e->Attribute("Type"), first) &&
                                                           platform::ScanInt(e->Attribute("CompleteNum"), second)
                                                     : platform::ScanInt(e->Attribute("Index"), first);
            if (keyed) leftOut_->push_back(LeftOut{table, {first, second}, PlaceOfNode(e), advice_.back().message, advice_.back().kind});
        }
    }

    void TextNotRead(const TiXmlNode* n, const TiXmlElement* parent) {
        const TiXmlText* text = n->ToText();
        // Non-text nodes (comments, declarations) and whitespace-only text produce no advice.
        if (!text || Trim(text->ValueStr()).empty()) return;
        Add("not-read", "text in `<" + parent->ValueStr() + ">` is not read: " + Quote(Trim(text->ValueStr())),
            PlaceOfNode(n));
    }

    // Each element child goes to the given entry method (Row, Tier or Reward); any other child is
    // handled as possibly unread text.
    void Section(const TiXmlElement* section, void (Walker::*entry)(const TiXmlElement*)) {
        for (const TiXmlNode* n = section->FirstChild(); n; n = n->NextSibling()) {
            if (const TiXmlElement* e = n->ToElement()) {
                (this->*entry)(e);
            } else {
                TextNotRead(n, section);
            }
        }
    }

    // Names the element's kind does not know, the quoting of its values, and content inside
    // an element that reads none.
    void Attributes(const TiXmlElement* e, const ElementKind& kind, bool readsChildren) {
        // Each attribute whose name is not in the kind's list is advised on, with a suggestion
        // when Nearest finds one within two edits.
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            const std::string& name = a->NameTStr();
            if (std::find(kind.attributes.begin(), kind.attributes.end(), name) != kind.attributes.end()) continue;
            const std::string nearest = Nearest(name, kind.attributes);
            Add("unknown-name",
                Quote(name) + " is no attribute of " + kind.what +
                    (nearest.empty() ? ": it is not read" : "; did you mean `" + nearest + "`?"),
                PlaceOfNode(a));
        }
        auto tag = tags_.find(e);
        if (tag != tags_.end()) {
            // Walks the scanned attributes and the parsed attributes side by side, assuming the
            // same order; it stops when the parsed list runs out.
            const TiXmlAttribute* a = e->FirstAttribute();
            for (const AttributeTag& written : tag->second->attributes) {
                if (!a) break;
                if (!written.quoted) {
                    Add("unquoted",
                        "the value of " + written.name + " stands without quotes: the parser takes " + Quote(a->ValueStr()) +
                            " up to the next blank, `/` or `>`; write " + written.name + "=\"" + a->ValueStr() + "\"",
                        PlaceOfNode(a));
                }
                a = a->Next();
            }
        }
        // Sign-in rewards read their item elements, so they skip this check; every other kind
        // advises on each child element and each visible text.
        if (readsChildren) return;
        for (const TiXmlNode* n = e->FirstChild(); n; n = n->NextSibling()) {
            if (n->ToElement()) {
                Add("not-read", std::string(kind.what) + " reads no element inside it: `<" + n->ValueStr() + ">` is not read",
                    PlaceOfNode(n));
            } else {
                TextNotRead(n, e);
            }
        }
    }

    // The attribute's text, or null.
    static const TiXmlAttribute* Find(const TiXmlElement* e, const char* name) {
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            // Compares names exactly, so `type` does not find `Type`; the unknown-name advice
            // covers that case.
            if (a->NameTStr() == name) return a;
        }
        return nullptr;
    }

    // Reads a 32-bit number as the loader does; advises when the text is no plain decimal in
    // range, saying what the module takes. keep: what the module takes when there is no
    // number (for the message). False when no number was read.
    bool Number(const TiXmlElement* e, const char* name, int& value, const std::string& keep) {
        const TiXmlAttribute* a = Find(e, name);
        if (!a) return false;
        const std::string& text = a->ValueStr();
        const std::string trimmed = Trim(text);
        // Starts from the caller's value, so a missing or unscannable attribute leaves value
        // untouched. The defaults the callers set (0 or -1) are therefore what later checks see.
        int read = value;
        const bool ok = platform::ScanInt(text.c_str(), read);
        if (!ok) {
            Add("number", std::string(name) + " " + Quote(text) + " is not a number: the module reads nothing and " + keep,
                PlaceOfNode(a));
            return false;
        }
        // The check runs on the trimmed text, so blanks around digits are accepted silently.
        // Anything else that ScanInt still accepted is reported together with the number it
        // yielded.
        if (!IsPlainDecimal(trimmed)) {
            Add("number", std::string(name) + " " + Quote(text) + " is not a plain number: the module reads " + Str(read),
                PlaceOfNode(a));
        } else if (!Fits(trimmed, INT_MIN, INT_MAX)) {
            Add("number", std::string(name) + " " + Quote(trimmed) + " lies beyond the 32-bit range: the module reads " + Str(read),
                PlaceOfNode(a));
        }
        value = read;
        return true;
    }

    // A held value (CompleteNum, RewardScore) read or kept from an earlier row.
    struct Holder {
        int value = 0;
        int row = 0;  // the line it was read on; 0: never read
    };
    void Held(const TiXmlElement* e, const char* name, Holder& holder) {
        const std::string keep = holder.row ? "the row takes " + Str(holder.value) + ", the " + name +
                                                  " of the row on line " + Str(holder.row)
                                            : "the row has none";
        const bool present = Find(e, name) != nullptr;
        // A read updates both the value and the line number. An attribute that is present but
        // unreadable was already advised on inside Number with the same keep text, so only a
        // missing attribute reaches the kept-value advice.
        if (Number(e, name, holder.value, keep)) {
            holder.row = e->Row();
        } else if (!present && holder.row) {
            Add("kept-value", std::string(name) + " is missing: " + keep, PlaceOfNode(e));
        }
    }

    void Row(const TiXmlElement* e) {
        Attributes(e, kRow, false);
        // Starts at -1 so that a missing or unreadable Type fails the range test below and the row
        // is skipped.
        int type = -1;
        Number(e, "Type", type, "the row is refused");
        // Only types 0..22 go on; rows outside that range are left to the module's own errors.
        if (type < 0 || type >= 23) return;  // an error of the module's
        Held(e, "CompleteNum", completeNum_);
        // Uses the held CompleteNum, which may come from an earlier row; RewardScore is checked
        // only when it is positive.
        if (completeNum_.value <= 0) return;
        Held(e, "RewardScore", rewardScore_);
    }

    void Tier(const TiXmlElement* e) {
        Attributes(e, kTier, false);
        int index = 0, value = 0, money = 0, bound = 0, count = 0;
        Number(e, "Index", index, "the tier is refused");
        Number(e, "ActivityValue", value, "the tier is refused");
        Number(e, "RewardMoney", money, "takes 0");
        Number(e, "RewardBindMoney", bound, "takes 0");
        Number(e, "RewardItemNum", count, "takes 0");
        const size_t ids = ItemIds(e);
        // Zero or negative Index or ActivityValue, or a tier with no item ids, is refused or
        // dropped by the module, so its amounts are not advised on.
        if (index <= 0 || value <= 0 || ids == 0) return;  // the module refuses or drops it
        const std::string tier = "tier " + Str(index);
        if (money < 0) Add("negative", tier + " gives a negative amount of money: " + Str(money), PlaceOfNode(e));
        if (bound < 0) Add("negative", tier + " gives a negative amount of bound money: " + Str(bound), PlaceOfNode(e));
        if (count < 0) Add("negative", tier + " gives a negative number of items: " + Str(count), PlaceOfNode(e));
        // For example money 0, bound money 0 and count 0 give gives-nothing; money 100 with count
        // 0 gives count-zero instead.
        if (count == 0 && money <= 0 && bound <= 0) {
            Add("gives-nothing", tier + " gives nothing: no money, no bound money, and 0 of its items (RewardItemNum)",
                PlaceOfNode(e));
        } else if (count == 0) {
            Add("count-zero", tier + " lists items but gives 0 of them: RewardItemNum is 0", PlaceOfNode(e));
        }
    }

    // Advises on the ids of a tier's item list; how many the module reads.
    size_t ItemIds(const TiXmlElement* e) {
        const TiXmlAttribute* a = Find(e, "RewardItemTemplateID");
        if (!a) return 0;
        const std::string& text = a->ValueStr();
        size_t ids = 0;
        // Using <= lets the last piece after the final comma be read, so "1,2," yields "1", "2"
        // and an empty piece.
        for (size_t start = 0; start <= text.size();) {
            size_t comma = text.find(',', start);
            if (comma == std::string::npos) comma = text.size();
            const std::string piece = text.substr(start, comma - start);
            const std::string trimmed = Trim(piece);
            start = comma + 1;
            // Empty pieces ("1,,2") are not counted as ids, so that text gives 2. A piece of
            // blanks only is still counted and then advised on as not plain.
            if (piece.empty()) continue;  // left out by the loader
            ++ids;
            const long long read = platform::ParseInt64(piece.c_str());
            if (IsPlainDecimal(trimmed)) {
                // Item ids are 64-bit, so they are checked against the LLONG range instead of the
                // 32-bit one Number uses.
                if (!Fits(trimmed, static_cast<long double>(LLONG_MIN), static_cast<long double>(LLONG_MAX))) {
                    Add("number", "RewardItemTemplateID " + Quote(trimmed) + " lies beyond the 64-bit range: the module reads " +
                                      Str(read),
                        PlaceOfNode(a));
                } else if (read == 0) {
                    Add("item-zero", "RewardItemTemplateID " + Quote(text) + " lists the item id 0, which names no item: " +
                                         "the module keeps it as an item of the tier",
                        PlaceOfNode(a));
                }
                continue;
            }
            // Digits, then something that parts them from more digits: another separator.
            const size_t digits = trimmed.find_first_of("0123456789");
            const size_t after = digits == std::string::npos ? digits : trimmed.find_first_not_of("0123456789", digits);
            const size_t more = after == std::string::npos ? after : trimmed.find_first_of("0123456789", after);
            if (more != std::string::npos && digits <= 1) {
                Add("number",
                    "RewardItemTemplateID " + Quote(text) + " separates ids with " +
                        Quote(Trim(trimmed.substr(after, more - after))) + ": the module reads " + Str(read) +
                        " and nothing after it up to the next comma; separate ids with `,`",
                    PlaceOfNode(a));
            } else {
                Add("number", "RewardItemTemplateID " + Quote(piece) + " is not a plain number: the module reads " + Str(read),
                    PlaceOfNode(a));
            }
        }
        return ids;
    }

    void Reward(const TiXmlElement* e) {
        // Passes true because item elements inside a reward are read; text among them is still
        // checked in the loop below.
        Attributes(e, kReward, true);
        int index = 0, needed = 0;
        Number(e, "Index", index, "the reward is refused");
        Number(e, "SignInNum", needed, "the reward is refused");
        const std::string reward = "sign-in reward " + Str(index);
        int position = 0;
        for (const TiXmlNode* n = e->FirstChild(); n; n = n->NextSibling()) {
            if (const TiXmlElement* item = n->ToElement()) {
                // Each child element counts as an item position in order from 0, whatever its
                // name; the same positions are used by ItemClaimable and places.signInItems.
                Item(item, reward, position++);
            } else {
                TextNotRead(n, e);
            }
        }
        // Only a reward the module keeps (positive Index and SignInNum) is flagged for having no
        // items.
        if (position == 0 && index > 0 && needed > 0) {
            Add("gives-nothing", reward + " has no items: it gives nothing, and nothing of it can be claimed", PlaceOfNode(e));
        }
    }

    void Item(const TiXmlElement* e, const std::string& reward, int position) {
        Attributes(e, kItem, false);
        // type starts at -1 so that a missing RewardType matches neither branch below and gives no
        // kind advice.
        int type = -1, value = 0, id = 0, count = 0;
        Number(e, "RewardType", type, "takes -1");
        Number(e, "RewardValue", value, "takes 0");
        Number(e, "RewardItemTemplateID", id, "takes 0");
        Number(e, "RewardItemNum", count, "takes 0");
        const std::string item = "item " + Str(position) + " of " + reward;
        if (type == 3) {
            const TiXmlAttribute* written = Find(e, "RewardItemTemplateID");
            // A written plain "0" is a deliberate id 0. A missing or unreadable id is instead
            // reported as an item kind without an id.
            if (id == 0 && written && IsPlainDecimal(Trim(written->ValueStr()))) {
                Add("item-zero", item + " gives the item id 0 (RewardItemTemplateID " + Quote(written->ValueStr()) +
                                     "), which names no item",
                    PlaceOfNode(written));
            } else if (id == 0) {
                Add("kind-mismatch", item + " is an item (" + names_.Kind(3) + ") without RewardItemTemplateID", PlaceOfNode(e));
            }
            if (value != 0) {
                Add("kind-mismatch", item + " is an item (" + names_.Kind(3) + "), so its RewardValue " + Str(value) + " is not used",
                    PlaceOfNode(e));
            }
        } else if (type >= 0 && type <= 2) {
            if (id != 0) {
                Add("kind-mismatch", item + " gives an amount (" + names_.Kind(type) + "), so its RewardItemTemplateID " + Str(id) +
                                         " is not used",
                    PlaceOfNode(e));
            }
            if (count != 0) {
                Add("kind-mismatch", item + " gives an amount (" + names_.Kind(type) + "), so its RewardItemNum " + Str(count) +
                                         " is not used",
                    PlaceOfNode(e));
            }
        }
    }

    const Names& names_;
    std::vector<LeftOut>* leftOut_;
    std::map<const TiXmlElement*, const StartTag*> tags_;
    std::vector<Advice> advice_;
    // Shared by every DailyActivity row of the walk, so a row without CompleteNum or RewardScore
    // is checked against the previous row's value.
    Holder completeNum_, rewardScore_;  // as the loader holds them, for the whole load
};

}  // namespace

void Names::Load(const std::string& gameDir) {
    // Names are optional: an unreadable file, an empty file, a parse failure or a missing
    // DailyActivity table leaves types_ and kinds_ empty, and callers then print bare numbers.
    const std::string file = zor::ToNativeFileName((gameDir + "/config/StringTable/DailyActivity.xml").c_str());
    FILE* in = platform::OpenRegularFile(file.c_str());
    if (!in) return;
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0 && bytes.size() < (1u << 20)) bytes.append(buffer, n);
    std::fclose(in);
    XmlDocument document;
    if (bytes.empty() || !document.LoadMemory(bytes.data(), static_cast<int>(bytes.size()), TIXML_ENCODING_UNKNOWN)) return;
    // The string table's own encoding is detected from its bytes so that each name can be
    // converted to UTF-8 for output.
    const Encoding encoding = ReadSource(bytes).encoding;
    StringTable table;
    if (!table.ReadEntries("DailyActivity", document)) return;
    // Names that are empty after trimming are not stored, so TypeName and KindName return "" for
    // them, as for keys that are absent.
    auto text = [&](const std::string& key) { return ToUtf8(Trim(table.GetString("DailyActivity", key)), encoding); };
    for (int type = 0; type < 23; ++type) {
        const std::string name = text("ActivityType_" + Str(type));
        if (!name.empty()) types_[type] = name;
    }
    for (int kind = 0; kind <= 3; ++kind) {
        const std::string name = text("RewardKind_" + Str(kind));
        if (!name.empty()) kinds_[kind] = name;
    }
}

std::string Names::TypeName(int type) const {
    auto it = types_.find(type);
    return it == types_.end() ? std::string() : it->second;
}
std::string Names::KindName(int kind) const {
    auto it = kinds_.find(kind);
    return it == kinds_.end() ? std::string() : it->second;
}
std::string Names::Type(int type) const {
    const std::string name = TypeName(type);
    // For example "Type 4 (name)" when the table names it, or just "Type 4" when it does not.
    return "Type " + Str(type) + (name.empty() ? "" : " (" + name + ")");
}
std::string Names::Kind(int kind) const {
    const std::string name = KindName(kind);
    return "RewardType " + Str(kind) + (name.empty() ? "" : " (" + name + ")");
}

Place PlaceOf(const std::map<int, Place>& places, int key) {
    auto found = places.find(key);
    // A key without a recorded place yields a default Place.
    return found == places.end() ? Place{} : found->second;
}

bool SignInRewardClaimable(int index, const _SignInReward& reward) {
    // Claimable only when the claim rules record the index and the count fits within kCountedDays.
    return claim::IsSignInReward(index) && reward.SignInNum <= claim::kCountedDays;
}

bool ItemClaimable(int index, int position) {
    return claim::IsSignInReward(index) && claim::IsRecordableItem(position);
}

namespace {
// Entry i of kMonths is bit i of a Months mask. February appears twice, bit 1 for 28 days and bit
// 2 for 29, so leap and common years can be told apart.
struct Month {
    const char* name;
    int days;
};
const Month kMonths[] = {{"January", 31}, {"February", 28}, {"February", 29}, {"March", 31},    {"April", 30},
                         {"May", 31},     {"June", 30},     {"July", 31},     {"August", 31},   {"September", 30},
                         {"October", 31}, {"November", 30}, {"December", 31}};
constexpr Months kCommonFebruary = 1u << 1, kLeapFebruary = 1u << 2;
}  // namespace

// For example 29 sets every bit except bit 1 (common February), and 31 sets only the seven months
// of 31 days.
Months MonthsReaching(int signInNum) {
    Months months = 0;
    for (size_t i = 0; i < sizeof kMonths / sizeof kMonths[0]; ++i) {
        if (kMonths[i].days >= signInNum) months |= 1u << i;
    }
    return months;
}

Months SignInMonths(int index, const _SignInReward& reward) {
    return SignInRewardClaimable(index, reward) ? MonthsReaching(reward.SignInNum) : 0;
}

std::string MonthNames(Months months) {
    std::string names;
    for (size_t i = 0; i < sizeof kMonths / sizeof kMonths[0]; ++i) {
        const Months bit = 1u << i;
        // When both February bits are set, only the common-year entry prints, as plain "February";
        // the leap entry is then skipped.
        if (!(months & bit) || (bit == kLeapFebruary && (months & kCommonFebruary))) continue;
        std::string name = kMonths[i].name;
        // Only common February set gives "February of common years"; only leap February gives
        // "February of leap years".
        if (bit == kCommonFebruary && !(months & kLeapFebruary)) name += " of common years";
        if (bit == kLeapFebruary) name += " of leap years";
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

std::string MonthsTooShort(int signInNum) {
    // A count beyond kCountedDays gets "" here; ClaimAdvice reports that case as never claimable
    // instead.
    if (signInNum > claim::kCountedDays) return std::string();
    return MonthNames(kEveryMonth & ~MonthsReaching(signInNum));
}

// Returns the known name closest to name within two edits, comparing case-insensitively, or "".
// Edits are changes, insertions, deletions or swaps of neighbouring letters. For example "Indx" is
// one edit from "Index". On a tie, the earlier candidate wins because later ones must be strictly
// closer.
std::string Nearest(const std::string& name, const std::vector<std::string>& known) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string a = lower(name);
    std::string best;
    // Only distances 0, 1 or 2 can win, because a candidate must be strictly below this value.
    size_t bestDistance = 3;  // two edits at most
    for (const std::string& candidate : known) {
        const std::string b = lower(candidate);
        // Edits that turn a into b: changes, insertions, deletions, swaps of neighbours.
        std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
        for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
        for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
        for (size_t i = 1; i <= a.size(); ++i) {
            for (size_t j = 1; j <= b.size(); ++j) {
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
                // A swap of two adjacent letters counts as one edit, so "Tpye" is one edit from
                // "Type" rather than two.
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
        // An exact match is never suggested. A name differing only in case has distance 0 and is
        // suggested, e.g. `TYPE` yields `Type`.
        if (d[a.size()][b.size()] < bestDistance && name != candidate) {
            bestDistance = d[a.size()][b.size()];
            best = candidate;
        }
    }
    return best;
}

std::vector<Advice> ClaimAdvice(const DailyActivityConfig& config, const DailyActivityConfig::Places& places,
                                const Names& names) {
    (void)names;
    std::vector<Advice> advice;
    const _ActivityReward* before = nullptr;
    int beforeIndex = 0;
    // Tiers come in index order, and each tier is compared with the tier listed just before it,
    // whether or not that tier is claimable.
    for (const auto& tier : ByIndex(config.ActivityRewards())) {
        const Place place = PlaceOf(places.tiers, tier.first);
        if (!claim::IsTier(tier.first)) {
            advice.push_back({"never-claimable",
                              "tier " + Str(tier.first) + " can never be claimed: only tiers " + Str(claim::kFirstTier) + ".." +
                                  Str(claim::kLastTier) + " can",
                              "the game records tiers " + Str(claim::kFirstTier) + ".." + Str(claim::kLastTier) +
                                  " as taken in role values " + Str(claim::TierKey(claim::kFirstTier)) + ".." +
                                  Str(claim::TierKey(claim::kLastTier)),
                              place, true});
        }
        // A tier whose ActivityValue does not exceed the previous tier's is advised on: with
        // values 50 and then 50, the second tier gets tier-order advice.
        if (before && tier.second->ActivityValue <= before->ActivityValue) {
            advice.push_back({"tier-order",
                              "tier " + Str(tier.first) + " needs activity value " + Str(tier.second->ActivityValue) +
                                  ", not more than tier " + Str(beforeIndex) + "'s " + Str(before->ActivityValue) +
                                  ": the values do not grow with the tiers (it may be intended)",
                              "", place, false});
        }
        before = tier.second;
        beforeIndex = tier.first;
    }

    for (const auto& reward : ByIndex(config.SignInRewards())) {
        const int index = reward.first;
        const Place place = PlaceOf(places.signInRewards, index);
        const std::string name = "sign-in reward " + Str(index);
        if (!claim::IsSignInReward(index)) {
            advice.push_back({"never-claimable",
                              name + " can never be claimed: only sign-in rewards " + Str(claim::kFirstSignInReward) + ".." +
                                  Str(claim::kLastSignInReward) + " can",
                              "the game records sign-in rewards " + Str(claim::kFirstSignInReward) + ".." +
                                  Str(claim::kLastSignInReward) + " as taken in role values " +
                                  Str(claim::SignInRewardKey(claim::kFirstSignInReward)) + ".." +
                                  Str(claim::SignInRewardKey(claim::kLastSignInReward)),
                              place, true});
            // Nothing else about an unrecordable reward matters, so its count and items are not
            // checked.
            continue;
        }
        const int needed = reward.second->SignInNum;
        const std::string months = MonthsTooShort(needed);
        // More sign-ins than a month can count can never be reached; otherwise MonthsTooShort
        // names the months that fall short, if any.
        if (needed > claim::kCountedDays) {
            advice.push_back({"never-claimable",
                              name + " needs " + Str(needed) + " sign-ins, never reached: a month counts at most " +
                                  Str(claim::kCountedDays) + " sign-ins",
                              "the sign-in count reads days " + Str(claim::kFirstCountedDay) + ".." +
                                  Str(claim::kLastCountedDay) + " of the month in role value " + Str(qrn::KeySignInFlags),
                              place, true});
        } else if (!months.empty()) {
            advice.push_back({"short-months",
                              name + " needs " + Str(needed) + " sign-ins, not reached in the months too short: " + months,
                              "", place, false});
        }
        const auto& items = reward.second->ItemRewardList;
        for (size_t position = 0; position < items.size(); ++position) {
            // Positions the claim rules can record are passed over. Each other item gets advice at
            // its own place, or at the reward's place when it has none.
            if (ItemClaimable(index, static_cast<int>(position))) continue;
            auto found = places.signInItems.find({index, static_cast<int>(position)});
            advice.push_back({"never-claimable",
                              "item " + Str(static_cast<long long>(position)) + " of " + name +
                                  " can never be claimed: a sign-in reward records at most " +
                                  Str(claim::kLastRecordableItem + 1) + " items (0.." + Str(claim::kLastRecordableItem) +
                                  ") as taken",
                              "its bit " + Str(static_cast<long long>(position) + 1) + " lies outside the " +
                                  Str(claim::kValueBits) + " bits of role value " + Str(claim::SignInRewardKey(index)),
                              found == places.signInItems.end() ? place : found->second, true});
        }
    }
    return advice;
}

std::vector<Advice> DocumentAdvice(const TiXmlDocument& document, const TagScan& scan, const Names& names,
                                   std::vector<LeftOut>* leftOut) {
    // Walker keeps references to scan and names, so both must outlive the Run call here.
    Walker walker(document, scan, names, leftOut);
    return walker.Run(document);
}

long long DayMaximum(const DailyActivityConfig& config) {
    // -1 means there are no rows, which callers use to skip the day maximum entirely.
    if (config.DailyActivities().empty()) return -1;
    long long sum = 0;
    // Sums in long double-free long long, so many large RewardScores do not overflow an int; rows
    // scoring 10 and 20 give 30.
    for (const auto& row : config.DailyActivities()) sum += row.second;
    return sum;
}

std::vector<Advice> DayAdvice(const DailyActivityConfig& config, const DailyActivityConfig::Places& places) {
    std::vector<Advice> advice;
    const long long day = DayMaximum(config);
    if (day < 0) return advice;
    for (const auto& tier : ByIndex(config.ActivityRewards())) {
        // Tiers reachable within one day are skipped; with a day maximum of 30, a tier needing 31
        // is advised on.
        if (tier.second->ActivityValue <= day) continue;
        advice.push_back({"beyond-day",
                          "tier " + Str(tier.first) + " needs activity value " + Str(tier.second->ActivityValue) +
                              ", more than the " + Str(day) + " a whole day can give (every listed completion count reached)",
                          "", PlaceOf(places.tiers, tier.first), false});
    }
    return advice;
}

namespace {

void CoverSubtree(const TiXmlElement* e, const std::set<std::string>& kinds, Intentions& out) {
    // Marks the element and each of its attributes, child texts and descendant elements at their
    // row and column, so advice placed on any of them is silenced.
    out.at[{e->Row(), e->Column()}].insert(kinds.begin(), kinds.end());
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        out.at[{a->Row(), a->Column()}].insert(kinds.begin(), kinds.end());
    }
    for (const TiXmlNode* n = e->FirstChild(); n; n = n->NextSibling()) {
        if (const TiXmlElement* child = n->ToElement()) CoverSubtree(child, kinds, out);
        if (n->ToText()) out.at[{n->Row(), n->Column()}].insert(kinds.begin(), kinds.end());
    }
}

// The kinds a comment marks intended, or none.
std::set<std::string> IntendedKinds(const TiXmlNode* node) {
    std::set<std::string> kinds;
    const TiXmlComment* comment = node->ToComment();
    if (!comment) return kinds;
    std::string text = Trim(comment->ValueStr());
    // Only a comment whose trimmed text starts with "dacheck:" and then "intended" counts. For
    // example `dacheck: intended tier-order, short-months` yields {tier-order, short-months}.
    if (text.rfind("dacheck:", 0) != 0) return kinds;
    text = Trim(text.substr(8));
    if (text.rfind("intended", 0) != 0) return kinds;
    std::string word;
    // A space is appended so that the last word is flushed; words are split at blanks and commas,
    // and "intended" with no words marks nothing.
    for (char c : text.substr(8) + " ") {
        if (c == ' ' || c == ',' || c == '\t' || c == '\n') {
            if (!word.empty()) kinds.insert(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return kinds;
}

void ReadLevel(const TiXmlNode* parent, Intentions& out) {
    std::set<std::string> pending;
    for (const TiXmlNode* n = parent->FirstChild(); n; n = n->NextSibling()) {
        const std::set<std::string> kinds = IntendedKinds(n);
        // Marks gather across comments and text until the next element, which takes all of them; a
        // marking comment thus applies to the element that follows it at the same level.
        pending.insert(kinds.begin(), kinds.end());
        if (const TiXmlElement* e = n->ToElement()) {
            if (!pending.empty()) CoverSubtree(e, pending, out);
            pending.clear();
            ReadLevel(e, out);
        }
    }
}

}  // namespace

Intentions ReadIntentions(const TiXmlDocument& document) {
    Intentions out;
    const TiXmlElement* root = document.RootElement();
    // Comments before the root element apply to the whole file, whatever the place of the advice.
    for (const TiXmlNode* n = document.FirstChild(); n && n != root; n = n->NextSibling()) {
        const std::set<std::string> kinds = IntendedKinds(n);
        out.wholeFile.insert(kinds.begin(), kinds.end());
    }
    if (root) ReadLevel(root, out);
    return out;
}

bool Intentions::Covers(const Advice& advice) const {
    if (wholeFile.count(advice.kind)) return true;
    // Otherwise the advice must sit exactly at a marked element, attribute or text position.
    auto found = at.find({advice.place.row, advice.place.column});
    return found != at.end() && found->second.count(advice.kind) != 0;
}

Review ReviewFile(const SourceText& source, const std::vector<DailyActivityConfig::Problem>& problems, bool clean,
                  const DailyActivityConfig& config, const DailyActivityConfig::Places& places, const Names& names) {
    Review report;
    std::vector<Advice> advice;
    // Used only on messages that start with "Warning:"; substr(8) removes that eight-character
    // prefix.
    auto dropped = [](const DailyActivityConfig::Problem& p) {
        return p.message.substr(8) + ": the tier lists no item id, so the module leaves it out";
    };
    for (const auto& p : problems) {
        // A problem with a kind is advice from the loader, so an intended mark can silence it like
        // any other advice.
        if (!p.kind.empty()) {
            advice.push_back({p.kind, p.message, "", {p.row, p.column}, false});
        } else if (p.message.rfind("Warning:", 0) == 0) {
            advice.push_back({"dropped", dropped(p), "", {p.row, p.column}, false});
        } else {
            std::string message = p.message;
            Place place{p.row, p.column};
            if (message.find("Error document empty") != std::string::npos) {
                if (source.encoding == Encoding::Utf16) {
                    message = "the file is UTF-16 text, which the loader does not read: save it as UTF-8 or GBK";
                    place = {1, 1};
                } else if (!source.bytes.empty()) {
                    message += "; the file is not XML text, or not in an encoding the loader reads (UTF-8 or GBK)";
                }
            }
            report.notes.push_back({true, message, place, "", ""});
            // The first error is kept as loadError, since the module stops at the first.
            if (report.loadError.message.empty()) report.loadError = report.notes.back();
        }
    }
    // Why each entry the loader left out is left out, in the words of the advice on it.
    for (const auto& left : places.leftOut) {
        // A positive keptAt means another entry took this key, so the reason is the repeated
        // problem at the kept entry; otherwise it is the dropped warning at the entry's own place.
        const bool replaced = left.keptAt.row > 0;
        const Place at = replaced ? left.keptAt : left.place;
        for (const auto& p : problems) {
            if (p.row != at.row || p.column != at.column) continue;
            if (replaced && p.kind == "repeated") {
                report.leftOut.push_back({left.table, left.key, left.place, p.message, p.kind});
            } else if (!replaced && p.kind.empty() && p.message.rfind("Warning:", 0) == 0) {
                report.leftOut.push_back({left.table, left.key, left.place, dropped(p), "dropped"});
            } else {
                continue;
            }
            // Only the first matching problem explains each entry.
            break;
        }
    }
    const TagScan scan = ScanTags(source);
    XmlDocument document;
    // UTF-16 bytes are not parsed here, matching the loader, so such a file gets only the loader's
    // errors and no walk.
    if (source.encoding != Encoding::Utf16 &&
        document.LoadMemory(source.bytes.data(), static_cast<int>(source.bytes.size()), TIXML_ENCODING_UNKNOWN)) {
        for (auto& a : DocumentAdvice(document, scan, names, &report.leftOut)) advice.push_back(std::move(a));
        // Claim and day advice need the tables, which only a clean load fills in.
        if (clean) {
            for (auto& a : ClaimAdvice(config, places, names)) advice.push_back(std::move(a));
            for (auto& a : DayAdvice(config, places)) advice.push_back(std::move(a));
        }
        const Intentions intended = ReadIntentions(document);
        for (const auto& a : advice) {
            if (intended.Covers(a)) {
                ++report.silenced;
            } else {
                report.notes.push_back({false, a.message, a.place, a.kind, a.detail});
            }
        }
    } else {
        // Without a parsed document no intentions can be read, so the loader's advice is reported
        // in full.
        for (const auto& a : advice) report.notes.push_back({false, a.message, a.place, a.kind, a.detail});
        // A row above 0 means the tag scan found an element left open, which is reported as an
        // extra error pointing to the tag.
        if (scan.unclosed.place.row > 0) {
            report.notes.push_back({true,
                                    "`<" + scan.unclosed.name + ">` is never closed: the parser stopped at line " +
                                        std::to_string(scan.stop.row) + ", column " + std::to_string(scan.stop.column),
                                    scan.unclosed.place, "", ""});
        }
    }
    auto inFileOrder = [](const auto& a, const auto& b) {
        return a.place.row != b.place.row ? a.place.row < b.place.row : a.place.column < b.place.column;
    };
    // The sort is stable, so notes at the same place keep the order they were added, with loader
    // errors before walk advice.
    std::stable_sort(report.notes.begin(), report.notes.end(), inFileOrder);
    std::stable_sort(report.leftOut.begin(), report.leftOut.end(), inFileOrder);
    return report;
}

}  // namespace dacheck
