/*
 * Makes random session texts from a seed and shrinks failing sessions. Random is a splitmix64
 * generator whose output depends only on its seed and how many numbers were drawn; Step draws a
 * roll of 0..99 and maps bands of it to one line of session text; RandomSession writes a fixed
 * preamble, the steps, then a closing flush and sync. ShrinkSession drops runs of steps while a
 * predicate keeps holding, and ShrinkToSameFailure gives it a predicate that also demands the
 * failure kind of the first run.
 */
#include "player/RandomSession.h"

#include <cstdio>

namespace host {

namespace {

// splitmix64: the same numbers from a seed wherever it runs.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        // Each call advances the state by a fixed constant and mixes the sum, so the state alone
        // decides every later number.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in [0, n); for n <= 0 it returns 0 without drawing, so the numbers drawn afterwards
    // stay the same.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    // True for draws 0..percent-1 of 0..99: Chance(85) holds for 85 of the 100 values.
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T, size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(static_cast<int>(N))];
    }

private:
    uint64_t state_;
};

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1..12. Worked: 2028 is divisible by 4 and not by 100, so February has 29 days;
    // 2100 is divisible by 100 but not by 400, so it has 28.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string Str(long long n) { return std::to_string(n); }

// Indices for claims: mostly those that exist, now and then their edges and beyond.
int Tier(Random& r) { return r.Chance(85) ? 1 + r.Below(4) : r.Pick({0, 5, -1}); }
int Reward(Random& r) { return r.Chance(85) ? 1 + r.Below(5) : r.Pick({0, 6, -1}); }
int Item(Random& r) { return r.Chance(85) ? r.Below(3) : r.Pick({-1, 3, 62, 63}); }
int Award(Random& r) { return r.Chance(80) ? r.Below(3) : r.Pick({-1, -2, 61, 62, 63}); }

std::string Step(Random& r) {
    // Bands of the roll: 0-17 progress, 18-31 claims, 32-35 questions, 36-57 deliver, 58-62
    // repeat, 63-66 lose, 67-72 flush, 73-74 sync, 75-83 clock, 84-86 holiday, 87-91 have, 92-95
    // listeners, 96-97 GetSignInCount, 98-99 a fired signal; a roll of 40, for instance, gives a
    // server deliver line.
    const int roll = r.Below(100);
    if (roll < 18) {  // the player's progress
        // Types are 0..22 in 92 of 100 cases, otherwise -1, 23 or 99; the completions word appears
        // in 20 of 100 cases, and the parser reads its absence as 1.
        const int type = r.Chance(92) ? r.Below(23) : r.Pick({-1, 23, 99});
        return "progress " + Str(type) + (r.Chance(80) ? "" : " " + Str(1 + r.Below(4)));
    }
    if (roll < 32) {  // claims
        // Cases 1 and 2 both give RequestActivityReward, so it comes up in two of six claims.
        switch (r.Below(6)) {
            case 0: return "call RequestSignIn";
            case 1:
            case 2: return "call RequestActivityReward " + Str(Tier(r));
            case 3: return "call RequestSignInReward " + Str(Reward(r)) + " " + Str(Item(r));
            case 4: return "call RequestHolidayAward " + Str(Award(r));
            default: return "call RequestValue64";
        }
    }
    if (roll < 36) {  // questions
        switch (r.Below(4)) {
            case 0: return "call CanSignIn";
            case 1: return "call CanTakeActivityReward " + Str(Tier(r));
            case 2: return "call CanTakeSignInReward " + Str(Reward(r)) + " " + Str(Item(r));
            default: return "call CanTakeHolidayAward " + Str(Award(r));
        }
    }
    if (roll < 58) return "server deliver" + (r.Chance(60) ? std::string() : " " + Str(r.Below(6)));  // late, out of order
    if (roll < 63) return "server repeat" + (r.Chance(50) ? std::string() : " " + Str(r.Below(6)));
    if (roll < 67) return "server lose" + (r.Chance(50) ? std::string() : " " + Str(r.Below(6)));
    if (roll < 73) return "server flush";
    if (roll < 75) return "server sync";
    if (roll < 84) {  // the clock, over days and months
        switch (r.Below(4)) {
            case 0: return "advance " + Str(1 + r.Below(59)) + "m";
            case 1:
            case 2: return "advance " + Str(1 + r.Below(30)) + "h";
            default: return "advance " + Str(1 + r.Below(3)) + "d";
        }
    }
    if (roll < 87) return std::string("holiday ") + (r.Chance(70) ? "on" : "off");
    if (roll < 92) return "have " + Str(Award(r)) + (r.Chance(75) ? " on" : " off");
    if (roll < 96) return "listeners " + Str(r.Below(4));
    if (roll < 98) return "call GetSignInCount";
    return r.Chance(50) ? "fire reset" : "fire role main";
}

}  // namespace

std::vector<std::string> RandomSession(uint64_t seed, int steps) {
    Random r(seed);
    std::vector<std::string> lines;
    // Every draw, including those below, happens in a fixed sequence: adding, removing or
    // reordering a draw changes the session of every seed.
    const int year = 2026 + r.Below(2), month = 1 + r.Below(12);
    const int last = DaysInMonth(year, month);
    // Half the time the day is one of the month's last three (a 30-day month gives 28..30);
    // otherwise it is 1..28, which exists in every month.
    const int day = r.Chance(50) ? last - r.Below(3) : 1 + r.Below(28);
    static const char* const kZones[] = {"UTC0", "CST-8", "EST5EDT,M3.2.0,M11.1.0", "<+0330>-3:30"};
    char clock[80];
    std::snprintf(clock, sizeof clock, "clock %04d-%02d-%02d %02d:%02d %s", year, month, day, r.Below(24), r.Below(60),
                  r.Pick(kZones));
    lines.push_back(clock);
    lines.push_back("role 1001");
    // Sign-ins of earlier days of the month, as the server's record starts.
    std::string bits;
    // Each earlier day of the month is marked with chance 60 of 100, giving for example bits
    // 1,3,4; on day 1 there are none and the line is value 32 0.
    for (int d = 1; d < day; ++d) {
        if (r.Chance(60)) bits += (bits.empty() ? "" : ",") + Str(d);
    }
    lines.push_back(bits.empty() ? "value 32 0" : "value 32 bits " + bits);
    // These four lines are the preamble counted by kRandomSessionPreamble, which shrinking never
    // removes.
    lines.push_back("server faulty");
    for (int i = 0; i < steps; ++i) lines.push_back(Step(r));
    lines.push_back("server flush");
    lines.push_back("server sync");
    return lines;
}

std::vector<std::string> ShrinkSession(const std::vector<std::string>& lines,
                                       const std::function<bool(const std::vector<std::string>&)>& fails, int budget) {
    std::vector<std::string> best = lines;
    const size_t kept = kRandomSessionPreamble;
    if (best.size() <= kept) return best;
    // The first chunk is half the steps, rounded up: 60 lines after the preamble give a chunk of
    // 30.
    size_t chunk = (best.size() - kept + 1) / 2;
    while (chunk >= 1 && budget > 0) {
        bool removed = false;
        // start moves on only when leaving the chunk out made the session pass; after a removal
        // the same start is tried again on the shorter list.
        for (size_t start = kept; start < best.size() && budget > 0;) {
            std::vector<std::string> candidate(best.begin(), best.begin() + static_cast<long>(start));
            const size_t end = std::min(best.size(), start + chunk);
            candidate.insert(candidate.end(), best.begin() + static_cast<long>(end), best.end());
            // Each candidate spends one unit of budget, so fails runs at most budget times.
            --budget;
            if (fails(candidate)) {
                best = std::move(candidate);
                removed = true;
            } else {
                start += chunk;
            }
        }
        // The chunk halves only after a whole pass removed nothing; when a pass with chunk 1
        // removes nothing, no single step can be left out and shrinking stops.
        if (!removed) {
            if (chunk == 1) break;
            chunk /= 2;
        }
    }
    return best;
}

std::string FailureKind(const std::string& failure) {
    const size_t check = failure.find("check ");
    // Without check in the line, the text before the first colon, or the whole line when it has
    // none; with it, for example FAIL check sent: expected 2 gives check sent.
    if (check == std::string::npos) return failure.substr(0, failure.find(':'));
    return failure.substr(check, failure.find(':', check) - check);
}

std::vector<std::string> ShrinkToSameFailure(const std::vector<std::string>& lines,
                                             const std::function<std::string(const std::vector<std::string>&)>& play,
                                             int budget) {
    // The kind comes from the full session, so a candidate counts as failing only when it fails
    // and its failure has the same kind; an empty failure line never counts.
    const std::string kind = FailureKind(play(lines));
    return ShrinkSession(
        lines,
        [&](const std::vector<std::string>& candidate) {
            const std::string again = play(candidate);
            return !again.empty() && FailureKind(again) == kind;
        },
        budget);
}

}  // namespace host
