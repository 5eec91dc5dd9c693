/*
 * Reads a configuration file's raw bytes the way its loader and parser see them. ReadSource
 * settles the encoding (UTF-16 by its mark or its zero bytes, otherwise a declared or detected
 * UTF-8 or GBK) and whether columns count characters or bytes. DecodeLines and ToUtf8 then turn
 * the bytes into UTF-8 for display, either keeping or replacing what does not decode. ScanTags
 * walks the same bytes with a Cursor that counts rows and columns as the parser does, records each
 * start tag and attribute with its place, and stops at the first end tag that does not match. Each
 * of the three takes the SourceText that ReadSource returns.
 */
#include "tools/dacheck/ConfigSource.h"

#include <cctype>
#include <cstring>

#include "platform/Platform.h"

namespace dacheck {

namespace {

// Only the four XML whitespace characters count. std::isspace would also accept form feed and
// vertical tab.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Each byte goes through unsigned char, so a byte above 0x7F from GBK or UTF-8 text never reaches
// std::tolower as a negative value.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The length of the UTF-8 character at p (n bytes there), or 0 when none starts there.
size_t Utf8Length(const unsigned char* p, size_t n) {
    // The ranges reject overlong forms, surrogates and code points past U+10FFFF up front. C0, C1
    // and any lead above F4 are refused, and the leads E0, ED, F0 and F4 narrow the range of the
    // second byte. For example, ED A0 80 would encode a surrogate, but A0 is above ED's limit of
    // 9F, so the result is 0.
    const unsigned char c = p[0];
    size_t length;
    unsigned char min2 = 0x80, max2 = 0xBF;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) min2 = 0xA0;
        if (c == 0xED) max2 = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) min2 = 0x90;
        if (c == 0xF4) max2 = 0x8F;
    } else {
        return 0;
    }
    // The check n < length catches a character cut off by the end of the text before any byte past
    // that end is read.
    if (n < length || p[1] < min2 || p[1] > max2) return 0;
    for (size_t i = 2; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
    }
    return length;
}

// The text is valid only when its characters cover the whole string; a single undecodable byte
// makes all of it not UTF-8.
bool ValidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8Length(p + i, s.size() - i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Encodes one code point as 1 to 4 UTF-8 bytes, chosen by its size. For example, 0xE9 is below
// 0x800, so it becomes C3 A9.
void AppendCodePoint(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The encoding named by an XML declaration at the start of the text.
std::string Declared(const std::string& bytes) {
    // Only a UTF-8 byte order mark and whitespace may come before the declaration; anything else
    // before <?xml means no encoding is read.
    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size() && IsSpace(bytes[at])) ++at;
    if (bytes.compare(at, 5, "<?xml") != 0) return std::string();
    const size_t end = bytes.find("?>", at);
    // Only the declaration, up to ?>, is searched, so a later "encoding" in the document is not
    // taken. Without ?>, the rest of the text is searched.
    const std::string declaration = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t name = declaration.find("encoding");
    if (name == std::string::npos) return std::string();
    // 8 is the length of "encoding". The value must follow = (with optional space around it) and
    // sit in quotes; otherwise the result is empty.
    size_t p = name + 8;
    while (p < declaration.size() && IsSpace(declaration[p])) ++p;
    if (p >= declaration.size() || declaration[p] != '=') return std::string();
    ++p;
    while (p < declaration.size() && IsSpace(declaration[p])) ++p;
    if (p >= declaration.size() || (declaration[p] != '"' && declaration[p] != '\'')) return std::string();
    // The closing quote must be the same character as the opening one.
    const size_t close = declaration.find(declaration[p], p + 1);
    if (close == std::string::npos) return std::string();
    return declaration.substr(p + 1, close - p - 1);
}

bool IsUtf16(const std::string& b) {
    // Either byte order mark marks UTF-16. Without a mark, a document that starts with < next to
    // zero bytes is taken as UTF-16, in either byte order.
    if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF'))) return true;
    // No mark: ASCII markup with a zero byte beside every character.
    return b.size() >= 4 && ((b[0] == '<' && b[1] == '\0' && b[3] == '\0') || (b[0] == '\0' && b[1] == '<' && b[2] == '\0'));
}

// Decodes the character at p onto out; the bytes it took, 0 when it does not decode.
size_t DecodeOne(Encoding encoding, platform::GbkDecoder& gbk, const char* p, size_t n, std::string& out) {
    // GBK characters go through the platform decoder. UTF-8 characters are copied as they are, and
    // a length of 0 appends nothing.
    if (encoding == Encoding::Gbk) return gbk.DecodeOne(p, n, out);
    const size_t length = Utf8Length(reinterpret_cast<const unsigned char*>(p), n);
    out.append(p, length);
    return length;
}

std::string Utf16ToUtf8(const std::string& b) {
    // FE FF marks big-endian and FF FE marks little-endian, and the mark itself is skipped. With
    // no mark, a leading zero byte means big-endian, since the text then starts 00 3C; otherwise
    // the text is read as little-endian.
    size_t at = 0;
    bool little = true;
    if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF') {
        little = false;
        at = 2;
    } else if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') {
        at = 2;
    } else if (!b.empty() && b[0] == '\0') {
        little = false;
    }
    std::string out;
    auto unit = [&](size_t i) {
        const unsigned a = static_cast<unsigned char>(b[i]), c = static_cast<unsigned char>(b[i + 1]);
        return little ? a | c << 8 : a << 8 | c;
    };
    // A trailing odd byte is dropped, because each unit needs two bytes.
    for (; at + 1 < b.size(); at += 2) {
        unsigned long c = unit(at);
        // A high surrogate joins a following low surrogate into one code point. For example, D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < b.size()) {
            const unsigned long low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        // A surrogate left unpaired, whether high or low, becomes U+FFFD, so the output stays
        // valid UTF-8.
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        AppendCodePoint(out, c);
    }
    return out;
}

}  // namespace

const char* EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8: return "UTF-8";
        case Encoding::Gbk: return "GBK";
        case Encoding::Utf16: return "UTF-16";
    }
    return "?";
}

SourceText ReadSource(std::string bytes) {
    SourceText source;
    source.bytes = std::move(bytes);
    // UTF-16 returns at once: declared stays empty and utf8Columns stays false, because the checks
    // below read single bytes.
    if (IsUtf16(source.bytes)) {
        source.encoding = Encoding::Utf16;
        return source;
    }
    const bool bom = source.bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    source.declared = Declared(source.bytes);
    const std::string name = Lower(source.declared);
    const bool hasDeclaration = source.bytes.find("<?xml") != std::string::npos;
    // A byte order mark wins over any declaration. A declared name is matched without regard to
    // case.
    if (bom || name == "utf-8" || name == "utf8") {
        source.encoding = Encoding::Utf8;
    } else if (name == "gbk" || name == "gb2312" || name == "gb18030" || name == "cp936" || name == "windows-936") {
        source.encoding = Encoding::Gbk;
    } else {
        // With no known name, the bytes decide. A plain ASCII file is valid UTF-8 and so is read
        // as UTF-8, and so is one that declares some other encoding.
        source.encoding = ValidUtf8(source.bytes) ? Encoding::Utf8 : Encoding::Gbk;
    }
    // As the parser counts: per character under a UTF-8 mark or declaration (one without an
    // encoding included), per byte otherwise.
    source.utf8Columns = bom || name == "utf-8" || name == "utf8" || (hasDeclaration && source.declared.empty() &&
                                                                     source.bytes.find("encoding") == std::string::npos);
    return source;
}

std::vector<Line> DecodeLines(const SourceText& source) {
    std::vector<Line> lines(1);
    // UTF-16 is converted first and then decoded as UTF-8; the other encodings are decoded from
    // the bytes.
    const std::string text = source.encoding == Encoding::Utf16 ? Utf16ToUtf8(source.bytes) : source.bytes;
    const Encoding encoding = source.encoding == Encoding::Utf16 ? Encoding::Utf8 : source.encoding;
    platform::GbkDecoder gbk;
    // Consecutive undecodable bytes gather into one piece marked undecodable, kept apart from the
    // decoded pieces around it.
    auto undecodable = [&](char byte) {
        Line& line = lines.back();
        if (line.empty() || !line.back().undecodable) line.push_back(Piece{std::string(), true});
        line.back().text += byte;
    };
    // A leading UTF-8 byte order mark is left out of the display.
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\r' || c == '\n') {
            // CR LF takes two bytes but ends one line, the same as a lone CR or LF.
            at += (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
            if (at < text.size()) lines.emplace_back();  // a line end ends the text: no line after it
            continue;
        }
        std::string scratch;
        // Each character is decoded into scratch first, so its bytes join a text piece only when
        // decoding succeeded.
        const size_t length = DecodeOne(encoding, gbk, text.data() + at, text.size() - at, scratch);
        if (length == 0) {
            undecodable(text[at]);
            ++at;
        } else {
            Line& line = lines.back();
            // A new text piece starts after an undecodable piece, so the two kinds of piece
            // alternate.
            if (line.empty() || line.back().undecodable) line.push_back(Piece{});
            line.back().text += scratch;
            at += length;
        }
    }
    return lines;
}

// Each byte that does not decode becomes U+FFFD in place and decoding resumes at the next byte, so
// the output is as long as the text allows.
std::string ToUtf8(const std::string& text, Encoding encoding) {
    if (encoding == Encoding::Utf16) return Utf16ToUtf8(text);
    platform::GbkDecoder gbk;
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t length = DecodeOne(encoding, gbk, text.data() + at, text.size() - at, out);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
        } else {
            at += length;
        }
    }
    return out;
}

namespace {

// Walks the text as the parser reads it, counting rows and columns its way: a row per line end
// (CR LF counting once), a tab to the next multiple of 4, a column per character or per byte.
class Cursor {
public:
    // Keeps a reference to text, so the string must outlive the Cursor.
    Cursor(const std::string& text, bool utf8) : text_(text), utf8_(utf8) {}

    size_t at() const { return at_; }
    bool End() const { return at_ >= text_.size(); }
    char Peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    bool Starts(const char* s) const { return text_.compare(at_, std::strlen(s), s) == 0; }
    // Row and column are kept counting from 0 and reported counting from 1.
    Place Here() const { return Place{row_ + 1, col_ + 1}; }

    void Step() {
        if (End()) return;
        const unsigned char c = static_cast<unsigned char>(text_[at_]);
        if (c == '\r' || c == '\n') {
            ++row_;
            col_ = 0;
            at_ += (c == '\r' && Peek(1) == '\n') ? 2 : 1;
        } else if (c == '\t') {
            // A tab moves to the next multiple of 4, counting from 0: from column 0 or 3 it goes
            // to 4, and from 4 it goes to 8.
            col_ = (col_ / 4 + 1) * 4;
            ++at_;
        } else if (utf8_ && c >= 0x80) {
            const size_t n = Utf8Length(reinterpret_cast<const unsigned char*>(text_.data()) + at_, text_.size() - at_);
            // The byte order mark and two non-characters take no column.
            const bool zeroWidth = c == 0xEF && (Starts("\xEF\xBB\xBF") || Starts("\xEF\xBF\xBE") || Starts("\xEF\xBF\xBF"));
            // An invalid sequence still advances one byte, so the walk always makes progress.
            at_ += n ? n : 1;
            if (!zeroWidth) ++col_;
        } else {
            ++at_;
            ++col_;
        }
    }
    // Steps until at least n bytes are passed; a CR LF or a multibyte character can carry the
    // position past the stop.
    void Skip(size_t n) {
        const size_t stop = at_ + n;
        while (at_ < stop && !End()) Step();
    }
    // Past the first s, or to the end.
    void SkipPast(const char* s) {
        // When s is missing, the skip runs to the end of the text, so an unterminated comment
        // takes in the rest.
        const size_t found = text_.find(s, at_);
        Skip(found == std::string::npos ? text_.size() - at_ : found - at_ + std::strlen(s));
    }
    void SkipSpace() {
        while (!End() && IsSpace(Peek())) Step();
    }
    // Reads up to whitespace, a byte in stops, or the end; the word may be empty.
    std::string Word(const char* stops) {
        const size_t start = at_;
        while (!End() && !IsSpace(Peek()) && !std::strchr(stops, Peek())) Step();
        return text_.substr(start, at_ - start);
    }

private:
    const std::string& text_;
    bool utf8_;
    size_t at_ = 0;
    int row_ = 0, col_ = 0;
};

}  // namespace

TagScan ScanTags(const SourceText& source) {
    TagScan scan;
    // UTF-16 text is not scanned: the scan returned has no tags, and complete stays false.
    if (source.encoding == Encoding::Utf16) return scan;
    // The parser reads up to the first zero byte.
    const std::string text = source.bytes.substr(0, source.bytes.find('\0'));
    Cursor c(text, source.utf8Columns);
    // A stack of the start tags still open; each end tag must match the one on top.
    std::vector<StartTag> open;
    while (!c.End()) {
        if (c.Peek() != '<') {
            c.Step();
            continue;
        }
        // Markup that holds no element is skipped whole, so a < inside a comment or a CDATA
        // section is not read as a tag.
        if (c.Starts("<!--")) {
            c.SkipPast("-->");
        } else if (c.Starts("<![CDATA[")) {
            c.SkipPast("]]>");
        } else if (c.Starts("<?")) {
            c.SkipPast("?>");
        } else if (c.Starts("<!")) {
            c.SkipPast(">");
        } else if (c.Starts("</")) {
            const Place place = c.Here();
            c.Skip(2);
            const std::string name = c.Word(">");
            c.SkipPast(">");
            // An end tag that does not match the top of the stack stops the scan. unclosed and
            // stop are set only when some element was open, so a stray end tag at the top level
            // leaves row 0 and complete false.
            if (open.empty() || open.back().name != name) {
                if (!open.empty()) {
                    scan.unclosed = open.back();
                    scan.stop = place;
                }
                return scan;
            }
            open.pop_back();
        } else {
            StartTag tag;
            tag.place = c.Here();
            c.Step();
            // The name stops at whitespace, / or >, so <a/> gives the name a.
            tag.name = c.Word("/>");
            bool closed = false;
            for (;;) {
                c.SkipSpace();
                if (c.End()) break;
                if (c.Starts("/>")) {
                    c.Skip(2);
                    closed = true;
                    break;
                }
                if (c.Peek() == '>') {
                    c.Step();
                    break;
                }
                AttributeTag attribute;
                attribute.place = c.Here();
                attribute.name = c.Word("=/>");
                // A byte that cannot start a name, such as a stray quote, is stepped over so the
                // loop moves on.
                if (attribute.name.empty()) {
                    c.Step();
                    continue;
                }
                c.SkipSpace();
                // An attribute without = is kept with an empty value and counted as quoted.
                if (c.Peek() != '=') {
                    tag.attributes.push_back(attribute);
                    continue;
                }
                c.Step();
                c.SkipSpace();
                const char quote = c.Peek();
                if (quote == '"' || quote == '\'') {
                    c.Step();
                    const size_t start = c.at();
                    while (!c.End() && c.Peek() != quote) c.Step();
                    attribute.value = text.substr(start, c.at() - start);
                    c.Step();
                } else {
                    // An unquoted value ends at whitespace, / or >.
                    attribute.quoted = false;
                    attribute.value = c.Word("/>");
                }
                tag.attributes.push_back(attribute);
            }
            scan.starts.push_back(tag);
            // Self-closing tags are recorded but never pushed, since they need no end tag.
            if (!closed) open.push_back(std::move(tag));
        }
    }
    // When the text ends with elements still open, the innermost one is reported, with the end of
    // the text as stop.
    if (!open.empty()) {
        scan.unclosed = open.back();
        scan.stop = c.Here();
        return scan;
    }
    // Reached only when the whole text was read and every element opened was closed.
    scan.complete = true;
    return scan;
}

}  // namespace dacheck
