// The module's cold start, as the client pays it: its first load and start in a fresh process.
// One child process makes one measurement and tells its figures on standard output; the parent
// starts the children and reads their reports. Beside the report and the child process, a copy
// of a module file that the platform's loader maps, relocates and binds without running any of
// its code, so that mapping and static initialisation can be timed apart in one process.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace coldstart {

// What one child measured: each step's name (one word) and its time in microseconds, in the
// order they were taken.
struct Report {
    std::vector<std::pair<std::string, double>> steps;

    void Add(const std::string& step, double microseconds) { steps.emplace_back(step, microseconds); }
    // The step's time; false (and microseconds untouched) when the report has no such step.
    bool Find(const std::string& step, double& microseconds) const;
};

// A report as a child writes it: the line "cold-start 1", a line "STEP MICROSECONDS" per
// step, and the line "end". A child that dies part way leaves no "end".
std::string FormatReport(const Report& report);
// Reads a report as FormatReport writes it (line ends CR LF or LF). False, with why, unless
// text holds exactly one whole report: its first line, steps with names of letters, digits and
// '_' and finite times of 0 or more, no step twice, then the end and nothing after it.
bool ParseReport(const std::string& text, Report& out, std::string* why = nullptr);

// Runs program with these arguments in a new process (no shell in between) and collects what
// it writes on standard output; its standard error is the caller's. False, with why, when it
// cannot be started or ends with a status other than 0.
bool RunProcess(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
                std::string* why = nullptr);

// Where a module's static initialisation starts, taken from its file before the loader was told
// to leave it out.
struct Initialisation {
#ifdef _WIN32
    uint32_t entryPoint = 0;  // the entry point's address relative to the module's base
#else
    uint64_t initArray = 0;      // the initialiser array's address, relative to the module's base
    uint64_t initArrayBytes = 0;
#endif
};

// Writes a copy of module (a PE file on Windows, a 64-bit ELF shared object elsewhere) in
// which the loader runs none of the module's initialisation: on Windows the entry point is
// taken out (a DLL may have none; the thread-local callbacks stay, and the module's do
// nothing as a process attaches), elsewhere the initialiser and finaliser arrays are emptied.
// Everything else is the file's own, so loading the copy maps, relocates and binds exactly
// what loading the module does. False, with why, when the file is none of these or cannot be
// read or written.
bool WriteUninitialisedCopy(const std::string& module, const std::string& copy, Initialisation& init,
                            std::string* why = nullptr);

// The same initialisation found in module, which is left as it is.
bool FindInitialisation(const std::string& module, Initialisation& init, std::string* why = nullptr);

// Runs, in a copy loaded from WriteUninitialisedCopy, what the loader left out, as the loader
// would run it: the entry point for the process's attach, or each initialiser in order (with
// the program's arguments). False when the entry point reports failure (or the module cannot
// be placed).
bool RunStaticInitialisation(HMODULE copy, const Initialisation& init, int argc, char** argv);

}  // namespace coldstart
