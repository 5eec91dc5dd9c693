/*
 * Writes findings as a SARIF 2.1.0 JSON log. WriteSarif first gathers the distinct rule names for
 * the driver's rule list, then writes one result per finding in the order given, with its location
 * and, when an old file is named, a related location there. Every string passes through JsonText,
 * which replaces bytes that are not valid UTF-8 with U+FFFD and escapes what JSON needs escaped.
 * File names pass through Uri before that.
 */
#include "tools/dacheck/ConfigSarif.h"

#include <cstdio>
#include <set>

namespace dacheck {

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0.
size_t Utf8Length(const std::string& text, size_t i) {
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4; any other lead byte, a stray continuation byte included, gives 0.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    // The lead byte's payload bits start the code point, and each continuation byte shifts it left
    // 6 and adds its low 6 bits. For example, C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
    unsigned long code = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next >> 6) != 0x2) return 0;
        code = code << 6 | (next & 0x3F);
    }
    // Shortest form only, no surrogates, nothing past U+10FFFF.
    static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms are caught here rather than by the lead-byte test. For example, C0 80 decodes
    // to 0, which is below the two-byte least of 0x80, so it is rejected.
    if (code < least[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return n;
}

// A file name as a relative URI reference: path separators kept, every other byte beyond the
// unreserved ones percent-encoded.
std::string Uri(const std::string& file) {
    std::string uri;
    for (const char ch : file) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            uri += ch;
        } else if (c == '\\') {
            uri += '/';
        } else {
            // Each other byte, each byte of a multibyte UTF-8 name included, becomes %XX in
            // uppercase hex; a space becomes %20. The buffer of 4 holds the three characters and
            // the terminator.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri;
}

void Location(std::ostream& out, const std::string& file, int line, int column, const std::string& note = "") {
    out << "{\"physicalLocation\": {\"artifactLocation\": {\"uri\": \"" << JsonText(Uri(file)) << "\"}";
    if (line > 0) {
        out << ", \"region\": {\"startLine\": " << line;
        if (column > 0) out << ", \"startColumn\": " << column;
        out << "}";
    }
    out << "}";
    if (!note.empty()) out << ", \"message\": {\"text\": \"" << JsonText(note) << "\"}";
    out << "}";
}

}  // namespace

std::string JsonText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8Length(text, i);
        // An invalid byte becomes U+FFFD and only that one byte is skipped, so a valid character
        // after it is still kept.
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text, i, n);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
        i += n;
    }
    return out;
}

void WriteSarif(std::ostream& out, const std::vector<Finding>& findings) {
    // The set drops duplicate rule names and orders them, so the rules array lists each rule once,
    // in byte order.
    std::set<std::string> rules;
    for (const Finding& f : findings) rules.insert(f.rule);
    out << "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n  \"version\": \"2.1.0\",\n"
        << "  \"runs\": [{\n    \"tool\": {\"driver\": {\"name\": \"dacheck\", \"rules\": [";
    bool first = true;
    for (const std::string& rule : rules) {
        out << (first ? "" : ", ") << "{\"id\": \"" << JsonText(rule) << "\"}";
        first = false;
    }
    out << "]}},\n    \"results\": [";
    first = true;
    for (const Finding& f : findings) {
        out << (first ? "\n" : ",\n") << "      {\"ruleId\": \"" << JsonText(f.rule) << "\", \"level\": \"" << f.level
            << "\", \"message\": {\"text\": \"" << JsonText(f.message) << "\"}, \"locations\": [";
        Location(out, f.file, f.line, f.column);
        out << "]";
        if (!f.oldFile.empty()) {
            out << ", \"relatedLocations\": [";
            Location(out, f.oldFile, f.oldLine, f.oldColumn, f.oldNote);
            out << "]";
        }
        // The properties object appears only when detail or was has text, and the comma between
        // the two appears only when both do.
        if (!f.detail.empty() || !f.was.empty()) {
            out << ", \"properties\": {";
            if (!f.detail.empty()) out << "\"detail\": \"" << JsonText(f.detail) << "\"";
            if (!f.was.empty()) out << (f.detail.empty() ? "" : ", ") << "\"was\": \"" << JsonText(f.was) << "\"";
            out << "}";
        }
        out << "}";
        first = false;
    }
    // An empty results list closes as [] on the same line; otherwise the bracket goes on its own
    // indented line.
    out << (first ? "" : "\n    ") << "]\n  }]\n}\n";
}

}  // namespace dacheck
