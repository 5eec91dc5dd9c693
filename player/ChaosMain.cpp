// qrn_chaos: plays random sessions against a faulty server (player/RandomSession.h), each checked
// after every step against the server's record, and prints the shortest session that still
// fails, as a session file qrn_host plays.
//
//   qrn_chaos [--seeds FIRST[-LAST]] [--steps N] [--config DIR]
//   qrn_chaos --print SEED [--steps N]          the session of SEED, not played
//
// Seeds 1-200 of 60 steps unless told. Exit status: 0 when every session passed, 1 when one
// failed (its shortest session on standard output), 2 for a wrong command line.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "player/RandomSession.h"
#include "player/SessionRunner.h"

namespace {

// What a crash says: the seed that was playing (set before each session).
char crashNote[96] = "qrn_chaos: crashed before the first session\n";

extern "C" void OnCrash(int signal) {
    std::fputs(crashNote, stderr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Plays the session; the first failure's line ("" when it passed).
std::string FirstFailure(const std::vector<std::string>& lines, const host::RunOptions& options) {
    std::vector<host::SessionError> errors;
    const host::Session session = host::ParseSession("random", Text(lines), errors);
    if (!errors.empty()) return "the session does not parse: line " + std::to_string(errors[0].line) + ": " + errors[0].message;
    std::ostringstream transcript;
    if (host::PlaySession(session, options, transcript) == 0) return std::string();
    std::istringstream in(transcript.str());
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(" FAIL ");
        if (at != std::string::npos) return line.substr(at + 1);
    }
    return "failed";
}

bool Range(const std::string& text, uint64_t& first, uint64_t& last) {
    char* end = nullptr;
    first = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    last = first;
    if (*end == '-') {
        const char* rest = end + 1;
        last = std::strtoull(rest, &end, 10);
        if (end == rest) return false;
    }
    return *end == '\0' && first <= last;
}

int Usage() {
    std::cerr << "usage: qrn_chaos [--seeds FIRST[-LAST]] [--steps N] [--config DIR]\n"
                 "       qrn_chaos --print SEED [--steps N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t first = 1, last = 200, printed = 0;
    int steps = 60;
    bool print = false;
    host::RunOptions options;
    options.quiet = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool value = i + 1 < argc;
        if (arg == "--seeds" && value) {
            if (!Range(argv[++i], first, last)) return Usage();
        } else if (arg == "--print" && value) {
            uint64_t to = 0;
            if (!Range(argv[++i], printed, to) || to != printed) return Usage();
            print = true;
        } else if (arg == "--steps" && value) {
            steps = std::atoi(argv[++i]);
            if (steps < 0 || steps > 100000) return Usage();
        } else if (arg == "--config" && value) {
            options.configDir = argv[++i];
        } else {
            return Usage();
        }
    }
    if (print) {
        std::cout << "# random session, seed " << printed << "\n" << Text(host::RandomSession(printed, steps));
        return 0;
    }
    std::signal(SIGSEGV, OnCrash);
    std::signal(SIGABRT, OnCrash);
    std::signal(SIGFPE, OnCrash);
    for (uint64_t seed = first;; ++seed) {
        std::snprintf(crashNote, sizeof crashNote, "qrn_chaos: crashed in the session of seed %llu (--print %llu)\n",
                      static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
        const std::vector<std::string> lines = host::RandomSession(seed, steps);
        const std::string failure = FirstFailure(lines, options);
        if (!failure.empty()) {
            const std::vector<std::string> shortest = host::ShrinkToSameFailure(
                lines, [&](const std::vector<std::string>& candidate) { return FirstFailure(candidate, options); });
            std::cerr << "seed " << seed << " fails: " << failure << "\nthe shortest session that still fails ("
                      << shortest.size() << " lines) follows on standard output\n";
            std::cout << "# random session, seed " << seed << " (" << steps << " steps), shortened: " << FirstFailure(shortest, options)
                      << "\n"
                      << Text(shortest);
            return 1;
        }
        if (seed == last) break;
    }
    std::cerr << "qrn_chaos: " << (last - first + 1) << " random sessions of " << steps
              << " steps against a faulty server, every check held\n";
    return 0;
}
