// The module's cold start as the client pays it: the first load and start of the module in a
// fresh process, one process per measurement, against a floor measured the same way (a fresh
// process that loads an empty library importing the same libraries and loads the same XML
// files with bare TinyXML). Beside it the same start taken apart, each step timed on its own in
// one process: the module's file mapped with its imports by the loader, its static
// initialisation run after it (from a copy of the file in which the loader runs none of its
// code), the entry points, the tree's start with the service's own start hook, and the
// shutdown and release. Each process is made with the host's tree, its Lua VM and its clock
// before anything is timed, as a client's process is before it loads its plugins.
// Run from the checkout's root: the module reads the sample configuration there.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include <tinyxml.h>

#include "bench/ColdStart.h"
#include "host/Host.h"
#include "zor/Files.h"
#include "zor/Log.h"

#if !defined(_WIN32) && __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The time now; under callgrind, also the end of a step: what was counted since the last one is
// written out under the step's name (a child run under callgrind gives each step's
// instructions on their own), and counting starts afresh.
Clock::time_point StepEnds(const char* step) {
#ifdef CALLGRIND_DUMP_STATS_AT
    if (step) {
        CALLGRIND_DUMP_STATS_AT(step);
    } else {
        CALLGRIND_ZERO_STATS;
    }
#else
    (void)step;
#endif
    return Clock::now();
}

double Microseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// Processes per figure and round: each is one repetition, so that a figure is the median of
// its processes.
constexpr int kProcesses = 21;

// Every figure's steps, in the order of the start. A floor has its own in some: its library
// mapped (map), its bare string table load (init), its bare configuration load (hook), its
// library freed (shutdown).
const char* const kSteps[] = {"load", "map", "init", "entry", "start", "hook", "tree", "shutdown"};

std::string UninitialisedCopyFile() {
    return platform::ProgramDirectory() + platform::PluginFileName("QRN_DailyActivity_uninitialised");
}

std::string ChildProgram() {
#ifdef _WIN32
    return platform::ProgramDirectory() + "bench_cold.exe";
#else
    return platform::ProgramDirectory() + "bench_cold";
#endif
}

// The log's lines, each with the time it was written.
class TimedLog : public zor::LogSink {
public:
    TimedLog() : previous_(zor::Log::GetInstance().SetSink(std::shared_ptr<zor::LogSink>(this, [](zor::LogSink*) {}))) {}
    ~TimedLog() override { zor::Log::GetInstance().SetSink(previous_); }
    void Write(const zor::LogRecord& record) override { lines_.emplace_back(Clock::now(), record.text); }

    // When the first line beginning with prefix and ending with suffix was written.
    bool Find(const std::string& prefix, const std::string& suffix, Clock::time_point& when) const {
        for (const auto& line : lines_) {
            const std::string& t = line.second;
            if (t.size() >= prefix.size() + suffix.size() && t.compare(0, prefix.size(), prefix) == 0 &&
                t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0) {
                when = line.first;
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::pair<Clock::time_point, std::string>> lines_;
    std::shared_ptr<zor::LogSink> previous_;
};

int ChildFailed(const std::string& why) {
    std::fprintf(stderr, "bench_cold: %s\n", why.c_str());
    return 1;
}

// The client's process before it loads its plugins: the host's tree with its Lua VM and its
// clock, and the resource pack module, through which the client reads its own resources.
struct ClientProcess {
    host::Host h;
    HMODULE pack = nullptr;
    bool ok = false;
    ClientProcess() {
        pack = LoadLibraryA((platform::ProgramDirectory() + platform::ModuleFileName("Rennak")).c_str());
        if (!std::getenv("RENNAK_PACK_DIR")) std::fprintf(stderr, "bench_cold: RENNAK_PACK_DIR is not set\n");
        const auto initialize = platform::ProcAddress<bool (*)()>(pack, "GameResourcesInitialize");
        ok = initialize && initialize();
    }
};

// One cold start of the module (or of its uninitialised copy, with its static initialisation
// run by hand), reported on standard output.
int ModuleChild(bool split, int argc, char** argv) {
    ClientProcess client;
    if (!client.ok) return ChildFailed("the resource pack module did not load");
    host::Host& h = client.h;
    TimedLog log;
    coldstart::Initialisation init;
    std::string why;
    const std::string module = platform::ProgramDirectory() + host::DailyActivityModuleFile();
    if (split && !coldstart::FindInitialisation(module, init, &why)) return ChildFailed(why);
    const std::string file = split ? UninitialisedCopyFile() : module;

    const Clock::time_point begin = StepEnds(nullptr);
    HMODULE m = LoadLibraryA(file.c_str());
    const auto initPlugin = platform::ProcAddress<InitPluginFn>(m, "InitPlugin");
    const auto releasePlugin = platform::ProcAddress<ReleasePluginFn>(m, "ReleasePlugin");
    const auto initContainer = platform::ProcAddress<InitPluginContainerFn>(m, "InitPluginContainer");
    const auto releaseContainer = platform::ProcAddress<ReleasePluginContainerFn>(m, "ReleasePluginContainer");
    const Clock::time_point mapped = StepEnds(split ? "map" : "load");
    if (!initPlugin || !releasePlugin || !initContainer || !releaseContainer) return ChildFailed(file + " did not load");
    if (split && !coldstart::RunStaticInitialisation(m, init, argc, argv)) return ChildFailed("static initialisation failed");
    const Clock::time_point loaded = split ? StepEnds("init") : mapped;
    initPlugin();
    initContainer(&h.parent);
    const Clock::time_point entered = StepEnds("entry");
    if (!h.Start()) return ChildFailed("the start failed");
    const Clock::time_point started = StepEnds("start");
    h.Shutdown();
    releaseContainer(&h.parent);
    releasePlugin();
    FreeLibrary(m);
    const Clock::time_point released = StepEnds("shutdown");

    // The service's own start hook lies between the frame's lines around it.
    Clock::time_point hookBegin, hookEnd;
    if (!log.Find("start ", "IDailyActivity :: DoPrepareParentStart()", hookBegin) ||
        !log.Find("", "IDailyActivity :: DoPrepareParentStart() ok", hookEnd)) {
        return ChildFailed("the service's start lines are missing");
    }
    coldstart::Report report;
    report.Add("total", Microseconds(begin, started));
    report.Add("load", Microseconds(begin, loaded));
    if (split) {
        report.Add("map", Microseconds(begin, mapped));
        report.Add("init", Microseconds(mapped, loaded));
    }
    report.Add("entry", Microseconds(loaded, entered));
    report.Add("start", Microseconds(entered, started));
    report.Add("hook", Microseconds(hookBegin, hookEnd));
    report.Add("tree", Microseconds(entered, started) - Microseconds(hookBegin, hookEnd));
    report.Add("shutdown", Microseconds(started, released));
    std::fputs(coldstart::FormatReport(report).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The floor, in the same kind of process: an empty library importing what the module imports,
// bare TinyXML loads of the string table and the configuration the module reads, and the start
// and shutdown of the host's own tree (what the client's tree costs without the module).
int FloorChild() {
    ClientProcess client;
    if (!client.ok) return ChildFailed("the resource pack module did not load");
    host::Host& h = client.h;
    TimedLog log;
    const std::string empty = platform::ProgramDirectory() + platform::PluginFileName("bench_empty_module");
    const std::string dir = zor::GetConfigDirectory();
    const std::string strings = dir + "/config/StringTable/common.xml";
    const std::string config = dir + "/config/DailyActivity/Config.xml";

    const Clock::time_point begin = StepEnds(nullptr);
    HMODULE m = LoadLibraryA(empty.c_str());
    if (!m || !GetProcAddress(m, "InitPlugin")) return ChildFailed("the empty library did not load");
    const Clock::time_point mapped = StepEnds("map");
    TiXmlDocument table;
    if (!table.LoadFile(strings.c_str(), TIXML_ENCODING_UNKNOWN)) return ChildFailed(strings + " did not load");
    const Clock::time_point tableRead = StepEnds("init");
    if (!h.Start()) return ChildFailed("the host's tree did not start");
    const Clock::time_point treeStarted = StepEnds("tree");
    TiXmlDocument rules;
    if (!rules.LoadFile(config.c_str(), TIXML_ENCODING_UNKNOWN)) return ChildFailed(config + " did not load");
    const Clock::time_point configRead = StepEnds("hook");
    h.Shutdown();
    FreeLibrary(m);
    const Clock::time_point released = StepEnds("shutdown");

    coldstart::Report report;
    report.Add("total", Microseconds(begin, configRead));
    report.Add("load", Microseconds(begin, mapped));
    report.Add("map", Microseconds(begin, mapped));
    report.Add("init", Microseconds(mapped, tableRead));
    report.Add("start", Microseconds(tableRead, configRead));
    report.Add("hook", Microseconds(treeStarted, configRead));
    report.Add("tree", Microseconds(tableRead, treeStarted));
    report.Add("shutdown", Microseconds(configRead, released));
    std::fputs(coldstart::FormatReport(report).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Each repetition is one fresh process; its total is the repetition's time, its steps are
// counters (0 for a step it does not have).
void ColdStart(benchmark::State& state, const char* kind) {
    coldstart::Report report;
    for (auto _ : state) {
        std::string output, why;
        if (!coldstart::RunProcess(ChildProgram(), {std::string("--cold-child=") + kind}, output, &why) ||
            !coldstart::ParseReport(output, report, &why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        double total = 0;
        report.Find("total", total);
        state.SetIterationTime(total / 1e6);
    }
    for (const char* step : kSteps) {
        double us = 0;
        report.Find(step, us);
        state.counters[step] = us;
    }
}
BENCHMARK_CAPTURE(ColdStart, module, "module")->UseManualTime()->Iterations(1)->Repetitions(kProcesses)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ColdStart, floor, "floor")->UseManualTime()->Iterations(1)->Repetitions(kProcesses)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ColdStart, steps, "steps")->UseManualTime()->Iterations(1)->Repetitions(kProcesses)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const std::string childFlag = "--cold-child=";
    if (argc >= 2 && std::strncmp(argv[1], childFlag.c_str(), childFlag.size()) == 0) {
        const std::string kind = argv[1] + childFlag.size();
        if (kind == "module" || kind == "steps") return ModuleChild(kind == "steps", argc, argv);
        if (kind == "floor") return FloorChild();
        return ChildFailed("unknown child " + kind);
    }
    const std::string config = zor::GetConfigDirectory() + "/config/DailyActivity/Config.xml";
    const std::string module = platform::ProgramDirectory() + host::DailyActivityModuleFile();
    for (const std::string& needed : {config, module}) {
        if (!std::ifstream(needed)) {
            std::fprintf(stderr, "bench_cold: %s not found; run it from the checkout's root, beside a build of the module\n",
                         needed.c_str());
            return 2;
        }
    }
    // The resource pack's stand-in reads its configuration from a file at each initialisation
    // when the environment does not give it: that file's look-up is the pack's, not the
    // module's. The children are told there is no pack (an empty directory), unless the
    // caller chose one.
    if (!std::getenv("RENNAK_PACK_DIR")) {
#ifdef _WIN32
        SetEnvironmentVariableA("RENNAK_PACK_DIR", "");
#else
        setenv("RENNAK_PACK_DIR", "", 1);
#endif
    }
    coldstart::Initialisation init;
    std::string why;
    if (!coldstart::WriteUninitialisedCopy(module, UninitialisedCopyFile(), init, &why)) {
        std::fprintf(stderr, "bench_cold: %s\n", why.c_str());
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
