// Another module of the process that shares the string table service, written by another team
// from the shared contract alone: its StringTable has two operations, LoadTable and GetString,
// in this order and nothing before them. It also throws, on request, what the client's modules
// throw at each other. Loaded by file name; its own symbols stay inside.
#include <cstddef>
#include <map>
#include <new>
#include <string>

#include "event/Function.h"
#include "plugin/IPluginContainer.h"
#include "zor/Files.h"
#include "zor/vector.h"

#ifdef _WIN32
#define PEER_API extern "C" __declspec(dllexport)
#else
#define PEER_API extern "C" __attribute__((visibility("default")))
#endif

class StringTable {
public:
    virtual bool LoadTable(const std::string& table) {
        tables_[table]["FiveElements_Wood"] = "peer:" + table;
        return true;
    }
    virtual const std::string& GetString(const std::string& table, const std::string& key) {
        static const std::string empty;
        auto t = tables_.find(table);
        if (t == tables_.end() && LoadTable(table)) t = tables_.find(table);
        auto text = t->second.find(key);
        return text == t->second.end() ? empty : text->second;
    }

private:
    std::map<std::string, std::map<std::string, std::string>> tables_;
};

namespace {

struct PeerCreator {
    void* operator()() const { return new StringTable(); }
    bool operator==(const PeerCreator&) const { return true; }
};

StringTable* Registered() {
    return static_cast<StringTable*>(zor::GetGlobalObject("StringTableObject", zor::Function<void*()>(PeerCreator())));
}

}  // namespace

// Registers the peer's service unless one is registered already.
PEER_API void PeerRegisterService() { Registered(); }
// Uses whatever service is registered, through the contract's two slots.
PEER_API bool PeerLoadTableBySlot(const char* table) { return Registered()->LoadTable(table); }
PEER_API const char* PeerGetStringBySlot(const char* table, const char* key) {
    return Registered()->GetString(table, key).c_str();
}

namespace {
struct Frame final : IPluginContainer {
    const std::type_info& GetInterfaceType() const override { return typeid(Frame); }
    void EntityHook() override {}
    const GUID& GetContainerID() const override {
        static const GUID id{1, 2, 3, {4}};
        return id;
    }
};
}  // namespace

// Throws from this module: 0 std::out_of_range (zor::vector::at), 1 the frame's zor::String
// (a failed typed lookup), 2 std::bad_alloc. A C++ function, handed out by PeerThrower: a
// function of C linkage may be taken not to throw (Microsoft's /EHsc).
void PeerThrow(int kind) {
    if (kind == 0) {
        zor::vector<int> numbers;
        numbers.push_back(1);
        numbers.at(1);
    } else if (kind == 1) {
        Frame frame;
        Frame* out = nullptr;
        frame.QueryChildContainer(out, GUID{9, 9, 9, {9}}, true);
    } else {
        // As operator new throws it (thrown here: the sanitizer build ends a program whose
        // operator new fails, instead of throwing).
        throw std::bad_alloc();
    }
}
PEER_API auto PeerThrower() -> void (*)(int) { return &PeerThrow; }

// A callable without equality, as another module's header would declare it: functions of it
// made apart are never equal, wherever they were made.
struct PeerCallable {
    void operator()() const {}
};
// The peer's first function of it after the call, and the serial of its next function (used up).
PEER_API void PeerFunction(zor::Function<void()>* out) { *out = zor::Function<void()>(PeerCallable{}); }
PEER_API unsigned long long PeerNextSerial() { return zor::function::detail::NewLineage().serial; }
