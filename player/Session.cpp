/*
 * Turns session text into Steps. ParseSession strips a byte order mark, reads line by line, cuts
 * each line at '#', trims it and gives it to a fresh LineParser, which fills one Step and appends
 * a SessionError, with the session line's number, for every problem. A line that fails is dropped
 * and reading goes on, so one pass reports every bad line of a text. After parsing, ParseSession
 * also enforces that plugin steps come before every step but the settings. KnownOperation and
 * MessageName answer the runner's lookups of operation arity and message names.
 */
#include "player/Session.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "host/SettableClock.h"

namespace host {

namespace {

// Days of a month of the Gregorian calendar (the C runtime's, also before 1582).
int DaysInMonth(int year, int month) {
    // month must be 1..12; DateTime checks the month before it calls this, thanks to the order of
    // its || chain.
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}


// One operation a call step may name, with the number of integer arguments it must be given.
struct Operation {
    const char* name;
    int arguments;
};

// In the slot order of qrn::IDailyActivity.
const Operation kOperations[] = {
    {"GetRoleDailyActivityInfo", 0}, {"CanSignIn", 0}, {"RequestSignIn", 0},
    {"CanTakeActivityReward", 1},    {"RequestActivityReward", 1}, {"GetActivityReward", 1},
    {"GetSignInFlags", 0},           {"GetSignInCount", 0},        {"CanTakeSignInReward", 2},
    {"RequestSignInReward", 2},      {"GetSignInReward", 1},       {"CanTakeHolidayAward", 1},
    {"RequestHolidayAward", 1},      {"RequestValue64", 0},
};

bool KnownSignal(const std::string& name) {
    // The signal names that expect signal and expect no signal accept.
    for (const char* s : {"OnDataChanged", "OnActivityRewardNotice", "OnValue64Notice"}) {
        if (name == s) return true;
    }
    return false;
}

// The white space of the "C" locale: what std::isspace and stream extraction split on.
const char kBlanks[] = " \t\n\v\f\r";

// A token quoted in an error: control bytes shown as \xNN, so that a message never carries them.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // Control bytes and DEL become escapes, a tab for example \x09; bytes from 0x80 up pass
        // through unchanged.
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// strchr finds the terminating NUL of kBlanks when asked for '\0', so NUL is excluded here and
// counts as a character of a word.
bool IsBlank(char c) { return c != '\0' && std::strchr(kBlanks, c) != nullptr; }

// Splits on runs of blanks: call  CanSignIn followed by a tab gives call and CanSignIn; text with
// no word gives an empty list.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (true) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        if (at == text.size()) return words;
        const size_t start = at;
        while (at < text.size() && !IsBlank(text[at])) ++at;
        words.push_back(text.substr(start, at - start));
    }
}

// The text after the first n words.
std::string Rest(const std::string& text, size_t n) {
    // Skips n words and the blanks after them, keeping the spacing inside the remainder: Rest of
    // say  hello  world with n = 1 is hello  world.
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        while (at < text.size() && !IsBlank(text[at])) ++at;
    }
    while (at < text.size() && IsBlank(text[at])) ++at;
    return text.substr(at);
}

class LineParser {
public:
    // Holds references to the step being filled and the session's error list; both must outlive
    // the parser.
    LineParser(Step& step, std::vector<SessionError>& errors) : step_(step), errors_(errors) {}

    // Records the message against the step's session line and returns false, so a check can end
    // with return Fail(...).
    bool Fail(const std::string& message) {
        errors_.push_back(SessionError{step_.line, message});
        return false;
    }

    // A decimal or 0x hexadecimal number within [lo, hi].
    bool Number(const std::string& word, long long lo, long long hi, long long& out, const char* what) {
        // A token is a number only when all of it is read: a NUL inside would end the C text early.
        if (word.find('\0') != std::string::npos) return Fail(std::string(what) + " is not a number: '" + Printable(word) + "'");
        const char* text = word.c_str();
        bool negative = *text == '-';
        const char* digits = negative ? text + 1 : text;
        // The sign is taken first, then an 0x or 0X prefix: -0x10 is read as the hexadecimal
        // magnitude 10, negated.
        int base = (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) ? 16 : 10;
        if (base == 16) digits += 2;
        // Nothing left after the sign or prefix, as in - or 0x.
        if (!*digits) return Fail(std::string(what) + " is not a number: '" + word + "'");
        errno = 0;
        char* end = nullptr;
        unsigned long long magnitude = std::strtoull(digits, &end, base);
        // *end rejects trailing characters and ERANGE a magnitude beyond 64 bits; strtoull itself
        // accepts leading blanks and a sign, so the first character must be a digit, which rejects
        // --5 and 0x-5.
        if (*end || errno == ERANGE || !std::isxdigit(static_cast<unsigned char>(*digits))) {
            return Fail(std::string(what) + " is not a number: '" + word + "'");
        }
        long long value;
        if (negative) {
            // A negative number may reach 2^63, the magnitude of LLONG_MIN.
            if (magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1) return Fail(std::string(what) + " is out of range: " + word);
            // 2^63 is set directly because negating it as a long long would overflow.
            value = magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN : -static_cast<long long>(magnitude);
        } else if (base == 16) {
            // Hexadecimal above LLONG_MAX therefore reads as negative before the range check: Id16
            // rejects 0xFFFFFFFFFFFFFFFF as -1.
            value = static_cast<long long>(magnitude);  // 0xFFFFFFFFFFFFFFFF is -1: a 64-bit pattern
        } else {
            if (magnitude > static_cast<unsigned long long>(LLONG_MAX)) return Fail(std::string(what) + " is out of range: " + word);
            value = static_cast<long long>(magnitude);
        }
        // The range applies after the sign, so -0x1 given to Id16 is out of range.
        if (value < lo || value > hi) {
            return Fail(std::string(what) + " " + word + " is out of range (" + std::to_string(lo) + ".." + std::to_string(hi) + ")");
        }
        out = value;
        return true;
    }
    // Int keeps the result within int though it is stored as long long; Id16 keeps it within
    // 0..65535.
    bool Int(const std::string& word, long long& out, const char* what) { return Number(word, INT_MIN, INT_MAX, out, what); }
    bool Id16(const std::string& word, long long& out, const char* what) { return Number(word, 0, 65535, out, what); }

    bool Zone(const std::string& zone) {
        // system, or whatever IsPosixZone accepts.
        if (zone == "system" || IsPosixZone(zone)) return true;
        return Fail("a zone is a POSIX TZ text such as UTC0, CST-8 or EST5EDT,M3.2.0,M11.1.0 (or system), not '" +
                    Printable(zone) + "'");
    }

    bool OnOff(const std::string& word, bool& out) {
        // The comma operator sets out and then yields true.
        if (word == "on") return out = true, true;
        if (word == "off") return out = false, true;
        return Fail("expected on or off, not '" + word + "'");
    }

    // "YYYY-MM-DD HH:MM[:SS]" as two words.
    bool DateTime(const std::string& date, const std::string& time, std::string& out) {
        // s starts at 0, so a time given as HH:MM has second 0.
        int y, mo, d, h, mi, s = 0;
        char tail;
        // sscanf counts only assigned conversions, and any trailing character fills %c and raises
        // the count: 2026-01-05x gives 4 and fails. For the time, HH:MM:SS is tried first and s is
        // reset before trying HH:MM, so 12:30 passes while 12:30: fails both.
        if (date.find('\0') != std::string::npos || time.find('\0') != std::string::npos ||
            std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) != 3 ||
            (std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &h, &mi, &s, &tail) != 3 &&
             (s = 0, std::sscanf(time.c_str(), "%2d:%2d%c", &h, &mi, &tail) != 2))) {
            return Fail("expected a date and time as YYYY-MM-DD HH:MM[:SS], not '" + Printable(date + " " + time) + "'");
        }
        // The clock counts no leap seconds: second 60 is no time of it, wherever in a day.
        if (y < kFirstYear || y > kLastYear || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 ||
            h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
            return Fail("no such date or time: " + date + " " + time);
        }
        char text[32];
        // Stored zero-padded with seconds: 2026-1-5 9:05 becomes 2026-01-05 09:05:00.
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
        out = text;
        return true;
    }

    // A role value: NUMBER, "bits B,B,...", or "at YYYY-MM-DD HH:MM[:SS]" (a time stamp, kept as
    // text and converted when the step runs, in the zone of that moment).
    bool Value(const std::vector<std::string>& w, size_t from, long long& out, std::string& at) {
        // from points at the first word of the value; the word before it, the key, is quoted when
        // the NUMBER form gets extra words.
        if (from >= w.size()) return Fail("a value is missing");
        if (w[from] == "bits") {
            // The list must be a single word, so it holds no blanks.
            if (from + 2 != w.size()) return Fail("expected bits B,B,... (numbers 0..63 separated by commas)");
            uint64_t bits = 0;
            std::string list = w[from + 1];
            size_t start = 0;
            // The <= reads the item after the last comma too; an empty item, as in 1,,2 or a
            // trailing comma, is not a number and fails. Worked: bits 0,3 gives 1 | 8 = 9.
            while (start <= list.size()) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                long long bit;
                if (!Number(list.substr(start, comma - start), 0, 63, bit, "a bit")) return false;
                // A repeated bit just sets the same bit again.
                bits |= uint64_t{1} << bit;
                start = comma + 1;
            }
            // With bit 63 set the value is negative as a long long.
            out = static_cast<long long>(bits);
            return true;
        }
        if (w[from] == "at") {
            // The time stamp is kept in at as normalised text and out is left unchanged.
            if (from + 3 != w.size()) return Fail("expected at YYYY-MM-DD HH:MM[:SS]");
            return DateTime(w[from + 1], w[from + 2], at);
        }
        if (from + 1 != w.size()) return Fail("one value expected after '" + w[from - 1] + "'");
        return Number(w[from], LLONG_MIN, LLONG_MAX, out, "the value");
    }

    bool Parse(const std::string& line);

private:
    bool Server(const std::vector<std::string>& w);
    bool Expect(const std::vector<std::string>& w);
    bool ExpectSent(const std::string& list);

    Step& step_;
    std::vector<SessionError>& errors_;
};

bool LineParser::Parse(const std::string& line) {
    const std::vector<std::string> w = Words(line);
    // ParseSession trims with the same blanks as Words and skips lines with no word, so only a
    // direct call reaches this.
    if (w.empty()) return Fail("a line of blanks the session does not read");
    const std::string& verb = w[0];
    const size_t n = w.size();
    // True when the word count, verb included, lies in [lo, hi]; otherwise records the usage and
    // yields false.
    auto Count = [&](size_t lo, size_t hi, const char* usage) {
        return (n >= lo && n <= hi) || Fail(std::string("usage: ") + usage);
    };
    long long a = 0, b = 0;
    if (verb == "clock") {
        if (!Count(3, 4, "clock YYYY-MM-DD HH:MM[:SS] [ZONE]")) return false;
        step_.kind = StepKind::Clock;
        // The zone is an optional fourth word, checked before the date; without it step_.zone
        // stays empty.
        if (n == 4) {
            step_.zone = w[3];
            if (!Zone(step_.zone)) return false;
        }
        return DateTime(w[1], w[2], step_.text);
    }
    if (verb == "zone") {
        if (!Count(2, 2, "zone ZONE (a POSIX TZ text such as UTC0 or CST-8, or system)")) return false;
        step_.kind = StepKind::Zone;
        step_.zone = w[1];
        return Zone(step_.zone);
    }
    if (verb == "advance") {
        if (!Count(2, 2, "advance N[s|m|h|d]")) return false;
        std::string amount = w[1];
        long long unit = 1;
        // An optional unit suffix: 90m gives unit 60, amount 90 and an advance of 5400 seconds; no
        // suffix means seconds, and m alone leaves an empty amount, which fails.
        const char last = amount.empty() ? 0 : amount.back();
        if (last == 's' || last == 'm' || last == 'h' || last == 'd') {
            unit = last == 's' ? 1 : last == 'm' ? 60 : last == 'h' ? 3600 : 86400;
            amount.pop_back();
        }
        // The limit kMaxAdvance / unit keeps a * unit within kMaxAdvance, so the product cannot
        // overflow.
        if (!Number(amount, 0, kMaxAdvance / unit, a, "the time to advance")) return false;
        step_.kind = StepKind::Advance;
        step_.numbers = {a * unit};
        return true;
    }
    if (verb == "role") {
        if (!Count(2, 3, "role ID [without-player-info] | role none")) return false;
        // role none takes no option.
        if (w[1] == "none") {
            if (n != 2) return Fail("usage: role none");
            step_.kind = StepKind::RoleNone;
            return true;
        }
        if (n == 3 && w[2] != "without-player-info") return Fail("unknown role option '" + w[2] + "'");
        step_.kind = StepKind::Role;
        // flag is true exactly when without-player-info was given.
        step_.flag = n == 3;
        if (!Number(w[1], LLONG_MIN, LLONG_MAX, a, "the role id")) return false;
        step_.numbers = {a};
        return true;
    }
    if (verb == "value") {
        if (!Count(3, 5, "value KEY NUMBER | value KEY bits B,B | value KEY at YYYY-MM-DD HH:MM[:SS]")) return false;
        step_.kind = StepKind::Value;
        // The key is an int; b receives the NUMBER or the bits, while an at value goes to
        // step_.text and leaves b at 0.
        if (!Int(w[1], a, "the key") || !Value(w, 2, b, step_.text)) return false;
        step_.numbers = {a, b};
        return true;
    }
    if (verb == "activity") {
        if (!Count(2, 2, "activity NUMBER")) return false;
        step_.kind = StepKind::Activity;
        if (!Int(w[1], a, "the activity value")) return false;
        step_.numbers = {a};
        return true;
    }
    if (verb == "holiday") {
        if (!Count(2, 2, "holiday on|off")) return false;
        step_.kind = StepKind::Holiday;
        return OnOff(w[1], step_.flag);
    }
    if (verb == "have") {
        if (!Count(3, 3, "have INDEX on|off")) return false;
        step_.kind = StepKind::Have;
        if (!Int(w[1], a, "the index")) return false;
        step_.numbers = {a};
        return OnOff(w[2], step_.flag);
    }
    if (verb == "server") return Server(w);
    if (verb == "progress") {
        if (!Count(2, 3, "progress TYPE [COMPLETIONS]")) return false;
        step_.kind = StepKind::Progress;
        // Completions default to 1 when the third word is absent and otherwise must lie in
        // 1..1000000.
        b = 1;
        if (!Int(w[1], a, "the type") || (n == 3 && !Number(w[2], 1, 1000000, b, "the completions"))) return false;
        step_.numbers = {a, b};
        return true;
    }
    if (verb == "listeners") {
        if (!Count(2, 2, "listeners N (0..8)")) return false;
        step_.kind = StepKind::Listeners;
        if (!Number(w[1], 0, 8, a, "the number of listeners")) return false;
        step_.numbers = {a};
        return true;
    }
    if (verb == "call") {
        if (n < 2) return Fail("usage: call OPERATION [ARGUMENT ...]");
        int arguments = 0;
        // KnownOperation gives the argument count that the words after the name must match:
        // RequestSignInReward takes two.
        if (!KnownOperation(w[1], arguments)) return Fail("qrn::IDailyActivity has no operation '" + w[1] + "'");
        if (static_cast<int>(n) - 2 != arguments) {
            return Fail(w[1] + " takes " + std::to_string(arguments) + " argument(s), not " + std::to_string(n - 2));
        }
        step_.kind = StepKind::Call;
        step_.word = w[1];
        for (size_t i = 2; i < n; ++i) {
            if (!Int(w[i], a, "the argument")) return false;
            step_.numbers.push_back(a);
        }
        return true;
    }
    if (verb == "fire") {
        // fire reset takes no further word.
        if (n >= 2 && w[1] == "reset" && n == 2) {
            step_.kind = StepKind::FireReset;
            return true;
        }
        if (n >= 2 && w[1] == "role" && n <= 3) {
            step_.kind = StepKind::FireRole;
            // fire role alone means main; main and none are kept in word, while a number is kept
            // in numbers with word cleared, so an empty word marks a numeric role id.
            step_.word = n == 2 ? "main" : w[2];
            if (step_.word == "main" || step_.word == "none") return true;
            step_.word.clear();
            if (!Number(w[2], LLONG_MIN, LLONG_MAX, a, "the role id")) return false;
            step_.numbers = {a};
            return true;
        }
        return Fail("usage: fire reset | fire role [ID|main|none]");
    }
    if (verb == "plugin") {
        if (n < 2) return Fail("usage: plugin FILE");
        step_.kind = StepKind::Plugin;
        // The file is the rest of the trimmed line, keeping any blanks inside it.
        step_.text = Rest(line, 1);
        return true;
    }
    if (verb == "say") {
        step_.kind = StepKind::Say;
        // say with nothing after it gives empty text.
        step_.text = Rest(line, 1);
        return true;
    }
    if (verb == "expect") return Expect(w);
    return Fail("unknown step '" + Printable(verb) + "'");
}

bool LineParser::Server(const std::vector<std::string>& w) {
    const size_t n = w.size();
    const char* usage =
        "server 0 TYPE COUNT [over] | server 1 | server 3 VALUE | server 6 VALUE | "
        "server raw MSGID [CHUNK:HEX ...] | server auto | server manual | server value64 NUMBER | "
        "server faulty | server deliver|repeat|lose [N] | server flush | server sync";
    if (n < 2) return Fail(std::string("usage: ") + usage);
    long long a = 0, b = 0, c = 0;
    const std::string& what = w[1];
    if (what == "auto" || what == "manual") {
        if (n != 2) return Fail(std::string("usage: ") + usage);
        step_.kind = StepKind::ServerMode;
        step_.flag = what == "auto";
        return true;
    }
    if (what == "faulty") {
        if (n != 2) return Fail("usage: server faulty");
        step_.kind = StepKind::ServerFaulty;
        return true;
    }
    if (what == "deliver" || what == "repeat" || what == "lose") {
        if (n > 3) return Fail("usage: server " + what + " [N]");
        step_.kind = StepKind::ServerReply;
        step_.word = what;
        // N is optional and defaults to 0, so numbers always holds one element for deliver, repeat
        // and lose.
        if (n == 3 && !Number(w[2], 0, 1000000, a, "the held reply")) return false;
        step_.numbers = {a};
        return true;
    }
    if (what == "flush" || what == "sync") {
        if (n != 2) return Fail("usage: server " + what);
        // flush and sync share ServerReply with the others and are told apart by word; their
        // numbers stay empty.
        step_.kind = StepKind::ServerReply;
        step_.word = what;
        return true;
    }
    if (what == "value64") {
        if (n != 3) return Fail("usage: server value64 NUMBER");
        step_.kind = StepKind::ServerValue64;
        if (!Number(w[2], LLONG_MIN, LLONG_MAX, a, "the value")) return false;
        step_.numbers = {a};
        return true;
    }
    if (what == "raw") {
        if (n < 3) return Fail("usage: server raw MSGID [CHUNK:HEX ...]");
        step_.kind = StepKind::ServerRaw;
        if (!Id16(w[2], a, "the message id")) return false;
        step_.numbers = {a};
        for (size_t i = 3; i < n; ++i) {
            // Each chunk word is CHUNK:HEX, for example 3:0A01 gives chunk 3 with bytes 0x0A and
            // 0x01; an empty HEX gives a chunk with no bytes.
            size_t colon = w[i].find(':');
            if (colon == std::string::npos) return Fail("a raw chunk is CHUNK:HEX, not '" + w[i] + "'");
            RawChunk chunk;
            if (!Id16(w[i].substr(0, colon), b, "the chunk id")) return false;
            chunk.id = static_cast<unsigned short>(b);
            const std::string hex = w[i].substr(colon + 1);
            if (hex.size() % 2 != 0) return Fail("odd number of hex digits in '" + w[i] + "'");
            for (size_t k = 0; k < hex.size(); k += 2) {
                if (!std::isxdigit(static_cast<unsigned char>(hex[k])) || !std::isxdigit(static_cast<unsigned char>(hex[k + 1]))) {
                    return Fail("not hex: '" + hex + "'");
                }
                // Both digits were checked above, so stoi never throws here.
                chunk.bytes.push_back(static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
            }
            step_.chunks.push_back(chunk);
        }
        return true;
    }
    // The numbered messages share one kind; numbers[0] holds the message number and the arguments
    // follow it.
    step_.kind = StepKind::ServerMessage;
    if (what == "0") {
        if (n < 4 || n > 5 || (n == 5 && w[4] != "over")) return Fail("usage: server 0 TYPE COUNT [over]");
        if (!Int(w[2], b, "the type") || !Int(w[3], c, "the count")) return false;
        step_.numbers = {0, b, c};
        // flag records the optional over word.
        step_.flag = n == 5;
        return true;
    }
    if (what == "1") {
        if (n != 2) return Fail("usage: server 1");
        step_.numbers = {1};
        return true;
    }
    if (what == "3") {
        if (n != 3) return Fail("usage: server 3 VALUE");
        if (!Int(w[2], b, "the value")) return false;
        step_.numbers = {3, b};
        return true;
    }
    if (what == "6") {
        if (n != 3) return Fail("usage: server 6 VALUE");
        if (!Number(w[2], LLONG_MIN, LLONG_MAX, b, "the value")) return false;
        step_.numbers = {6, b};
        return true;
    }
    return Fail("the server sends messages 0, 1, 3 and 6 (or raw ones), not '" + what + "'");
}

bool LineParser::Expect(const std::vector<std::string>& w) {
    const size_t n = w.size();
    if (n < 2) return Fail("usage: expect answer|why|sent|signal|no signal|count|value ...");
    const std::string& what = w[1];
    long long a = 0, b = 0;
    if (what == "answer" || what == "why") {
        if (n < 3) return Fail("usage: expect " + what + " TEXT");
        step_.kind = what == "answer" ? StepKind::ExpectAnswer : StepKind::ExpectWhy;
        // Taken from the trimmed source rather than the words, so the spacing inside the text is
        // kept.
        step_.text = Rest(step_.source, 2);
        return true;
    }
    if (what == "sent") {
        if (n < 3) return Fail("usage: expect sent none | expect sent MSGID [CHUNK=VALUE ...][, MSGID ...]");
        step_.kind = StepKind::ExpectSent;
        // sent stays empty for none, which stands for no message sent.
        if (n == 3 && w[2] == "none") return true;
        return ExpectSent(Rest(step_.source, 2));
    }
    if (what == "signal") {
        if (n < 3 || n > 4) return Fail("usage: expect signal NAME [VALUE]");
        step_.kind = StepKind::ExpectSignal;
        step_.word = w[2];
        if (!KnownSignal(step_.word)) {
            return Fail("no signal '" + step_.word + "' (OnDataChanged, OnActivityRewardNotice, OnValue64Notice)");
        }
        if (n == 4) {
            if (step_.word == "OnDataChanged") return Fail("OnDataChanged carries no value");
            if (!Number(w[3], LLONG_MIN, LLONG_MAX, a, "the value")) return false;
            step_.flag = true;
            step_.numbers = {a};
        }
        return true;
    }
    if (what == "no") {
        if (n < 3 || n > 4 || w[2] != "signal") return Fail("usage: expect no signal [NAME]");
        step_.kind = StepKind::ExpectNoSignal;
        if (n == 4) {
            step_.word = w[3];
            if (!KnownSignal(step_.word)) return Fail("no signal '" + step_.word + "'");
        }
        return true;
    }
    if (what == "count") {
        if (n != 4) return Fail("usage: expect count TYPE NUMBER");
        step_.kind = StepKind::ExpectCount;
        if (!Int(w[2], a, "the type") || !Int(w[3], b, "the count")) return false;
        step_.numbers = {a, b};
        return true;
    }
    if (what == "value") {
        if (n < 4) return Fail("usage: expect value KEY NUMBER | expect value KEY bits B,B");
        step_.kind = StepKind::ExpectValue;
        // Dropping expect gives Value the same layout as a value step, with the key at index 1 and
        // the value from index 2.
        std::vector<std::string> rest(w.begin() + 1, w.end());  // "value KEY ..."
        if (!Int(rest[1], a, "the key") || !Value(rest, 2, b, step_.text)) return false;
        step_.numbers = {a, b};
        return true;
    }
    return Fail("unknown expectation '" + what + "'");
}

bool LineParser::ExpectSent(const std::string& list) {
    std::string rest = list;
    size_t start = 0;
    // Messages are split on commas as bit lists are: 2, 4 1=5 gives message 2 with no chunks and
    // message 4 with chunk 1 equal to 5; a trailing comma leaves an empty message, which fails.
    while (start <= rest.size()) {
        size_t comma = rest.find(',', start);
        if (comma == std::string::npos) comma = rest.size();
        std::vector<std::string> w = Words(rest.substr(start, comma - start));
        if (w.empty()) return Fail("an empty message in the list of sent messages");
        SentExpectation expectation;
        long long id = 0;
        if (!Id16(w[0], id, "the message id")) return false;
        expectation.msgId = static_cast<unsigned short>(id);
        for (size_t i = 1; i < w.size(); ++i) {
            size_t eq = w[i].find('=');
            long long chunk = 0, value = 0;
            if (eq == std::string::npos) return Fail("a chunk is CHUNK=VALUE, not '" + w[i] + "'");
            // The chunk id must be 0..65535 and its value an int.
            if (!Id16(w[i].substr(0, eq), chunk, "the chunk id") || !Int(w[i].substr(eq + 1), value, "the chunk value")) {
                return false;
            }
            expectation.chunks.emplace_back(static_cast<unsigned short>(chunk), value);
        }
        step_.sent.push_back(expectation);
        start = comma + 1;
    }
    return true;
}

}  // namespace

Session ParseSession(const std::string& name, const std::string& text, std::vector<SessionError>& errors) {
    Session session;
    session.name = name;
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    // A UTF-8 byte order mark is skipped only at the very start of the text.
    std::istringstream in(text.compare(0, 3, kByteOrderMark) == 0 ? text.substr(3) : text);
    std::string raw;
    int number = 0;
    // getline splits on newline only; a carriage return left at a line's end is among kBlanks and
    // is trimmed away.
    while (std::getline(in, raw)) {
        ++number;
        // The blanks are those that split words, so a line is blank exactly when it holds no word.
        std::string line = raw.substr(0, raw.find('#'));
        size_t first = line.find_first_not_of(kBlanks);
        if (first == std::string::npos) continue;
        // Trimmed at both ends: the line   call CanSignIn  # x becomes call CanSignIn.
        line = line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
        Step step;
        // number counts every line read, blank and comment lines included, so errors point at
        // lines of the text as written.
        step.line = number;
        step.source = line;
        LineParser parser(step, errors);
        // The parser has already recorded why; the line is dropped and reading goes on.
        if (!parser.Parse(line)) continue;
        // Further modules join the tree before it starts: only settings may come before them.
        if (step.kind == StepKind::Plugin && !session.steps.empty() && session.steps.back().kind != StepKind::Plugin &&
            !IsSettingStep(session.steps.back().kind)) {
            errors.push_back(SessionError{number, "plugin steps come before every step but clock, zone, advance and say: "
                                                  "the modules load before the tree starts"});
            continue;
        }
        session.steps.push_back(step);
    }
    return session;
}

bool IsSettingStep(StepKind kind) {
    // The steps that may come before a plugin step.
    return kind == StepKind::Clock || kind == StepKind::Zone || kind == StepKind::Advance || kind == StepKind::Say;
}

bool KnownOperation(const std::string& name, int& arguments) {
    // A linear search of kOperations; arguments is written only when the name is found.
    for (const Operation& op : kOperations) {
        if (name == op.name) {
            arguments = op.arguments;
            return true;
        }
    }
    return false;
}

const char* MessageName(unsigned short msgId) {
    // The names of message ids 0..6; any other id gives nullptr, which callers must check before
    // use.
    switch (msgId) {
        case 0: return "MsgDailyActivity";
        case 1: return "MsgClear";
        case 2: return "MsgSignIn";
        case 3: return "MsgActivityReward";
        case 4: return "MsgSignInReward";
        case 5: return "MsgHolidayAward";
        case 6: return "MsgValue64";
        default: return nullptr;
    }
}

}  // namespace host
