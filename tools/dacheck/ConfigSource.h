// The configuration file as its designer wrote it: its bytes, the encoding they are in, its lines
// as the loader counts them (CR, LF and CR LF each end one), decoded for display, and what a scan
// of its tags tells that the parsed document does not keep: which attribute values stand without
// quotes, and where an element left unclosed was opened.
#pragma once

#include <string>
#include <vector>

#include "dailyactivity/DailyActivityConfig.h"

namespace dacheck {

using Place = DailyActivityConfig::Place;

enum class Encoding {
    Utf8,
    Gbk,    // the game's code page (Windows code page 936)
    Utf16,  // the loader reads none of it
};

struct SourceText {
    std::string bytes;
    Encoding encoding = Encoding::Utf8;
    std::string declared;      // the encoding the XML declaration names, or ""
    bool utf8Columns = false;  // the parser counts a column per character, not per byte
};

// What the bytes are: UTF-16 by its byte order mark or its zero bytes; else the declared
// encoding (UTF-8, or GBK under any of its names); undeclared, UTF-8 when they are valid UTF-8,
// GBK otherwise.
SourceText ReadSource(std::string bytes);
const char* EncodingName(Encoding encoding);

// A piece of a decoded line: UTF-8 text, or bytes that do not decode (kept as they are, to be
// shown visibly).
struct Piece {
    std::string text;
    bool undecodable = false;
};
using Line = std::vector<Piece>;

// The lines of the text, numbered from 1 as the loader numbers them, decoded (a line end at the
// very end begins no line).
std::vector<Line> DecodeLines(const SourceText& source);
// Text in encoding as UTF-8, each byte that does not decode as U+FFFD.
std::string ToUtf8(const std::string& text, Encoding encoding);

struct AttributeTag {
    std::string name;
    bool quoted = true;
    std::string value;  // as written, without its quotes
    Place place;
};
struct StartTag {
    std::string name;
    Place place;
    std::vector<AttributeTag> attributes;
};
struct TagScan {
    std::vector<StartTag> starts;  // every start tag, in document order (the parser's element order)
    bool complete = false;         // the scan reached the end of the text with every element closed
    // The element that was never closed, when an end tag for another one, or the text's end,
    // came first; row 0 when none.
    StartTag unclosed;
    Place stop;  // where that was found
};
// Scans the text's markup as the parser reads it (comments, CDATA, declarations and processing
// instructions skipped), with places counted as the parser counts them.
TagScan ScanTags(const SourceText& source);

}  // namespace dacheck
