// Random sessions against a faulty server: from a seed, the same session on every platform
// (its own generator, no standard distribution). A session sets a clock (often near a month's
// end) and a main role, turns the server faulty and then plays the player's progress, sign-ins,
// claims of every kind and checks, listeners that come and go, role signals, holidays, the clock
// moving over days and months, and the server's replies delivered late, out of order, twice or
// never, with now and then a sync. The player checks the module against the server's record
// after every step (player/SessionRunner.cpp); a session ends with every reply delivered and a
// sync, so that its last check compares everything.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

// The session of seed, as lines of session text; steps: how many steps after the preamble.
std::vector<std::string> RandomSession(uint64_t seed, int steps);
// How many lines of a random session are its preamble, which shrinking keeps.
constexpr size_t kRandomSessionPreamble = 4;

// The shortest session found that still fails as lines did: whole runs of steps are left out
// while fails(candidate) still holds (the preamble stays). fails is asked at most budget times.
std::vector<std::string> ShrinkSession(const std::vector<std::string>& lines,
                                       const std::function<bool(const std::vector<std::string>&)>& fails,
                                       int budget = 4000);

// The kind of a session's failure line: the check that failed ("check sent", "check claims"...),
// or what stands before the line's first colon.
std::string FailureKind(const std::string& failure);
// ShrinkSession keeping to failures of one kind: play gives a session's first failure line ("" when
// it passes); the shortest session found fails first as lines do.
std::vector<std::string> ShrinkToSameFailure(const std::vector<std::string>& lines,
                                             const std::function<std::string(const std::vector<std::string>&)>& play,
                                             int budget = 4000);

}  // namespace host
