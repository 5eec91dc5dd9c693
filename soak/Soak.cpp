// qrn_soak: the daily activity module in a long run of a client, with the process's memory and
// handles as the operating system tells them (private bytes and handles on Windows; resident
// bytes, the C heap's bytes in use and file descriptors elsewhere).
//
//   qrn_soak [--events N] [--cycles N] [--check] [--config DIR]
//       N events of every kind into one started module (messages 0, 1, 3 and 6 from the server,
//       questions and claims, role values, role signals, listeners coming and going), then N
//       cycles of load, start, a few events, shutdown, release and unload; each after a warm-up
//       of a tenth of it. Prints the growth per 1,000 events and per cycle. --check fails
//       (status 1) on growth beyond 16 KiB of memory or on any handle kept.
//   qrn_soak --day [--config DIR]
//       the memory before the module loads, once it started, and after a day of events
//   qrn_soak --large-config DIR
//       writes DIR/config/DailyActivity/Config.xml (and the string tables), the largest
//       configuration a designer writes in practice: every activity type with 200 completion
//       counts, tiers 1..4 with 1,000 item ids each, sign-in rewards 1..5 with 62 items each
//
// Run from the checkout's root (or give --config): it reads the configuration there. On Linux
// run it with GLIBC_TUNABLES=glibc.malloc.tcache_count=0: glibc's per-thread cache of freed
// blocks counts as heap in use, and fills irregularly up to its bound (it says so otherwise).
//
// Built with QRN_SOAK_FAULTS (qrn_soak_faults, a test program only), it also takes the faults
// that prove its verdict: --fault-leak-event BYTES (kept at each event of the events run),
// --fault-leak-cycle BYTES and --fault-handle-cycle (a file kept open at each cycle).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"
#include "platform/Platform.h"
#include "zor/Files.h"
#include "zor/Log.h"

namespace {

// The module's lines (start and shutdown, thousands of times) go nowhere: a sink that kept them
// would grow with them.
class Discard : public zor::LogSink {
public:
    void Write(const zor::LogRecord&) override {}
};

// A further plugin listening to the service's signals, connected and disconnected in turn.
struct Listener {
    int heard = 0;
    void Changed() { ++heard; }
    void Notice(int) { ++heard; }
};

// The host a client is, with a main role and a holiday script.
class Client {
public:
    bool Start() {
        if (!host_.LoadModule() || !host_.Start()) return false;
        service_ = host_.Service();
        host_.roles.SetMainRole(1001);
        host_.lua.SetHoliday(true);
        host_.lua.SetHave(1, true);
        return service_ != nullptr;
    }
    void Stop() {
        if (listening_) Listen(false);
        host_.Shutdown();
        host_.ReleaseModule();
    }

    // Event i: each kind of what a client meets, in turn.
    void Event(unsigned long long i) {
        host::PlayerInfo* info = host_.roles.MainRole() ? host_.roles.MainRole()->Info() : nullptr;
        const int tier = static_cast<int>(i % 4) + 1;
        switch (i % 16) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                host_.Deliver(host::DailyActivityFrame(1001, static_cast<int>((i / 16) % 23), static_cast<int>((i / 7) % 9), i % 3 == 0));
                break;
            case 6: host_.Deliver(host::ClearFrame()); break;
            case 7: host_.Deliver(host::IntFrame(qrn::MsgActivityReward, 3, tier)); break;
            case 8: host_.Deliver(host::Int64Frame(qrn::MsgValue64, 6, static_cast<__int64>(i))); break;
            case 9:
                service_->CanSignIn();
                if (explain_) explain_->ExplainSignIn();
                break;
            case 10:
                for (int t = 1; t <= 4; ++t) service_->CanTakeActivityReward(t);
                if (explain_) explain_->ExplainActivityReward(tier);
                break;
            case 11:
                (i / 16) % 2 ? service_->RequestActivityReward(tier) : service_->RequestSignIn();
                service_->RequestValue64();
                host_.client().ClearSent();  // the host's record of requests, not the module's
                break;
            case 12:
                service_->CanTakeSignInReward(tier, static_cast<int>(i % 3));
                service_->CanTakeHolidayAward(1);
                if (explain_) explain_->ExplainHolidayAward(1);
                break;
            case 13:
                if (info) {
                    info->SetValue(qrn::KeySignInFlags, static_cast<__int64>(i % 0x7FFFFFFF) << 1);
                    info->SetValue(qrn::KeyActivityRewardTaken + static_cast<int>(i % 4), static_cast<__int64>(i % 2));
                    info->SetActivityValue(static_cast<int>(i % 200));
                }
                break;
            case 14:
                if ((i / 16) % 2) {
                    host_.roles.FireReset();
                } else {
                    host_.roles.FireRole(host_.roles.MainRole());
                }
                break;
            default: Listen(!listening_); break;
        }
    }

    host::Host& Host() { return host_; }

private:
    void Listen(bool on) {
        using zor::bind_n::bind;
        if (on) {
            service_->OnDataChanged += bind(&Listener::Changed, &listener_);
            service_->OnActivityRewardNotice += bind(&Listener::Notice, &listener_);
        } else {
            service_->OnDataChanged -= bind(&Listener::Changed, &listener_);
            service_->OnActivityRewardNotice -= bind(&Listener::Notice, &listener_);
        }
        listening_ = on;
    }

    host::Host host_;
    qrn::IDailyActivity* service_ = nullptr;
    qrn::IDailyActivityExplain* explain_ = nullptr;
    Listener listener_;
    bool listening_ = false;

public:
    void FindExplain() { explain_ = host_.Explain(); }
};

#ifdef QRN_SOAK_FAULTS
// The faults of the test build: what they keep stays reachable and is given back at exit, so
// that only the soak's verdict has something to say about it.
struct Faults {
    size_t perEvent = 0, perCycle = 0;
    bool handlePerCycle = false;
    std::vector<std::unique_ptr<char[]>> kept;
    std::vector<FILE*> open;

    ~Faults() {
        for (FILE* f : open) std::fclose(f);
    }
    void Keep(size_t bytes) {
        if (bytes == 0) return;
        kept.emplace_back(new char[bytes]);
        std::memset(kept.back().get(), 1, bytes);
    }
    void Event() { Keep(perEvent); }
    void Cycle() {
        Keep(perCycle);
        if (!handlePerCycle) return;
        const std::string config = zor::GetConfigDirectory() + "/config/DailyActivity/Config.xml";
        if (FILE* f = std::fopen(config.c_str(), "rb")) open.push_back(f);
    }
};
#else
struct Faults {
    void Event() {}
    void Cycle() {}
};
#endif
Faults faults;

platform::MemoryFigures Figures() {
    platform::MemoryFigures f;
    if (!platform::ReadMemoryFigures(f)) {
        std::cerr << "qrn_soak: the process's memory cannot be read\n";
        std::exit(2);
    }
    return f;
}

long long Grown(uint64_t after, uint64_t before) { return static_cast<long long>(after) - static_cast<long long>(before); }

// One line of figures: what grew from before to after, and per unit of count units.
std::string Growth(const platform::MemoryFigures& before, const platform::MemoryFigures& after, double units,
                   const char* unit) {
    char line[400];
#ifdef _WIN32
    std::snprintf(line, sizeof line, "private bytes %+lld (%+.1f per %s), handles %+lld", Grown(after.bytes, before.bytes),
                  Grown(after.bytes, before.bytes) / units, unit, Grown(after.handles, before.handles));
#else
    std::snprintf(line, sizeof line, "resident bytes %+lld (%+.1f per %s), heap bytes %+lld (%+.1f per %s), descriptors %+lld",
                  Grown(after.bytes, before.bytes), Grown(after.bytes, before.bytes) / units, unit,
                  Grown(after.heap, before.heap), Grown(after.heap, before.heap) / units, unit,
                  Grown(after.handles, before.handles));
#endif
    return line;
}

// Growth the short run in CI allows: a few pages (the operating system counts in pages; the
// heap may round a block of its own), and no handle. A leak of 32 bytes a cycle fails it
// within 500 cycles (the heap's own bytes for each block count too).
constexpr long long kSlack = 16 * 1024;

// Why a run fails the check: memory grown beyond the slack, handles kept; "" when it held flat.
std::string Excess(const platform::MemoryFigures& before, const platform::MemoryFigures& after) {
#ifdef _WIN32
    const long long grown = Grown(after.bytes, before.bytes);
#else
    const long long grown = Grown(after.heap, before.heap);
#endif
    std::string why;
    if (grown > kSlack) why = "memory grew by " + std::to_string(grown) + " bytes";
    if (after.handles > before.handles) {
        why += (why.empty() ? "" : ", and ") + std::to_string(after.handles - before.handles) + " handle(s) kept";
    }
    return why;
}

int Run(unsigned long long events, unsigned long long cycles, bool check) {
    std::string failed;  // a line for each run that did not hold flat
    auto judge = [&failed](const char* run, const platform::MemoryFigures& before, const platform::MemoryFigures& after) {
        const std::string why = Excess(before, after);
        if (!why.empty()) failed += std::string("qrn_soak: the ") + run + ": " + why + " (allowed: " +
                                    std::to_string(kSlack / 1024) + " KiB, no handle)\n";
    };
    {
        Client client;
        if (!client.Start()) {
            std::cerr << "qrn_soak: the module did not start: " << client.Host().Error() << "\n";
            return 2;
        }
        client.FindExplain();
        const unsigned long long warm = events / 10;
        for (unsigned long long i = 0; i < warm; ++i) client.Event(i);
        const platform::MemoryFigures before = Figures();
        for (unsigned long long i = warm; i < warm + events; ++i) {
            client.Event(i);
            faults.Event();
        }
        const platform::MemoryFigures after = Figures();
        std::cout << "events: " << events << " after " << warm << ": " << Growth(before, after, events / 1000.0, "1,000 events")
                  << "\n";
        judge("events", before, after);
        client.Stop();
    }
    auto cycle = [](unsigned long long n) {
        Client client;
        if (!client.Start()) std::exit(2);
        for (unsigned long long i = 0; i < 40; ++i) client.Event(n * 40 + i);
        client.Stop();
        faults.Cycle();
    };
    const unsigned long long warm = cycles / 10 + 1;
    for (unsigned long long c = 0; c < warm; ++c) cycle(c);
    const platform::MemoryFigures before = Figures();
    for (unsigned long long c = warm; c < warm + cycles; ++c) cycle(c);
    const platform::MemoryFigures after = Figures();
    std::cout << "cycles (load, start, 40 events, shutdown, release, unload): " << cycles << " after " << warm << ": "
              << Growth(before, after, static_cast<double>(cycles), "cycle") << "\n";
    judge("cycles", before, after);
    if (check && !failed.empty()) {
        std::cout << failed;
        return 1;
    }
    return 0;
}

// The figures grown from before to after, without a unit, and where they stand.
std::string Held(const platform::MemoryFigures& before, const platform::MemoryFigures& after) {
    char line[300];
#ifdef _WIN32
    std::snprintf(line, sizeof line, "private bytes %+lld (to %llu), handles %+lld", Grown(after.bytes, before.bytes),
                  static_cast<unsigned long long>(after.bytes), Grown(after.handles, before.handles));
#else
    std::snprintf(line, sizeof line, "resident bytes %+lld (to %llu), heap bytes %+lld (to %llu), descriptors %+lld",
                  Grown(after.bytes, before.bytes), static_cast<unsigned long long>(after.bytes),
                  Grown(after.heap, before.heap), static_cast<unsigned long long>(after.heap),
                  Grown(after.handles, before.handles));
#endif
    return line;
}

int Day() {
    const platform::MemoryFigures empty = Figures();
    Client client;
    if (!client.Start()) {
        std::cerr << "qrn_soak: the module did not start: " << client.Host().Error() << "\n";
        return 2;
    }
    client.FindExplain();
    const platform::MemoryFigures started = Figures();
    for (unsigned long long i = 0; i < 100000; ++i) client.Event(i);
    const platform::MemoryFigures day = Figures();
    std::cout << "the module loaded and started: " << Held(empty, started) << "\n"
              << "after a day of 100,000 events: " << Held(empty, day) << "\n";
    client.Stop();
    return 0;
}

bool WriteLargeConfig(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(fs::u8path(dir) / "config" / "DailyActivity", error);
    fs::create_directories(fs::u8path(dir) / "config" / "StringTable", error);
    std::ofstream out(fs::u8path(dir) / "config" / "DailyActivity" / "Config.xml", std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config>\n<DailyActivity>\n";
    for (int type = 0; type <= 22; ++type) {
        for (int count = 1; count <= 200; ++count) {
            out << "<Activity Type=\"" << type << "\" CompleteNum=\"" << count << "\" RewardScore=\"" << 1 + count % 7 << "\"/>\n";
        }
    }
    out << "</DailyActivity>\n<ActivityReward>\n";
    for (int tier = 1; tier <= 4; ++tier) {
        out << "<Tier Index=\"" << tier << "\" ActivityValue=\"" << tier * 1000 << "\" RewardMoney=\"" << tier * 10000
            << "\" RewardBindMoney=\"" << tier * 5000 << "\" RewardItemTemplateID=\"";
        for (int id = 0; id < 1000; ++id) out << (id ? "," : "") << 4294967296LL + tier * 100000 + id;
        out << "\" RewardItemNum=\"" << tier << "\"/>\n";
    }
    out << "</ActivityReward>\n<SignInReward>\n";
    for (int index = 1; index <= 5; ++index) {
        out << "<Reward Index=\"" << index << "\" SignInNum=\"" << index * 6 << "\">\n";
        for (int item = 0; item < 62; ++item) {
            if (item % 2) {
                out << "<Item RewardType=\"3\" RewardItemTemplateID=\"" << 200000000 + index * 1000 + item
                    << "\" RewardItemNum=\"" << 1 + item % 5 << "\"/>\n";
            } else {
                out << "<Item RewardType=\"" << item % 3 << "\" RewardValue=\"" << 1000 * (item + 1) << "\"/>\n";
            }
        }
        out << "</Reward>\n";
    }
    out << "</SignInReward>\n</Config>\n";
    out.close();
    const std::string source = zor::GetConfigDirectory() + "/config/StringTable/common.xml";
    fs::copy_file(fs::u8path(source), fs::u8path(dir) / "config" / "StringTable" / "common.xml",
                  fs::copy_options::overwrite_existing, error);
    if (!out || error) {
        std::cerr << "qrn_soak: " << dir << " could not be written\n";
        return false;
    }
    return true;
}

int Usage() {
    std::cerr << "usage: qrn_soak [--events N] [--cycles N] [--check] [--config DIR]\n"
                 "       qrn_soak --day [--config DIR]\n"
                 "       qrn_soak --large-config DIR\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long events = 1000000, cycles = 1000;
    bool check = false, day = false;
    std::string config, large;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool value = i + 1 < argc;
        if (arg == "--events" && value) {
            events = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--cycles" && value) {
            cycles = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--day") {
            day = true;
        } else if (arg == "--config" && value) {
            config = argv[++i];
        } else if (arg == "--large-config" && value) {
            large = argv[++i];
#ifdef QRN_SOAK_FAULTS
        } else if (arg == "--fault-leak-event" && value) {
            faults.perEvent = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--fault-leak-cycle" && value) {
            faults.perCycle = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--fault-handle-cycle") {
            faults.handlePerCycle = true;
#endif
        } else {
            return Usage();
        }
    }
    if (!large.empty()) return WriteLargeConfig(large) ? 0 : 1;
    if (!config.empty()) zor::SetConfigDirectory(config);
    zor::Log::GetInstance().SetSink(std::make_shared<Discard>());
#if defined(__GLIBC__)
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (!tunables || !std::strstr(tunables, "glibc.malloc.tcache_count=0")) {
        std::cout << "(heap bytes include glibc's per-thread cache of freed blocks: set "
                     "GLIBC_TUNABLES=glibc.malloc.tcache_count=0 for the bytes in use alone)\n";
    }
#endif
    return day ? Day() : Run(events, cycles, check);
}
