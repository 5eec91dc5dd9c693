// The string table service shared between modules by slot, both ways: another module, built
// from the contract alone, uses the service this one registered, and this one uses the
// service another module registered. Each test needs a process in which no service is
// registered yet (CTest runs each on its own).
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "event/Function.h"
#include "platform/Platform.h"
#include "resource/StringTable.h"
#include "zor/Files.h"
#include "zor/String.h"

// A callable as another module's header declares it (the peer has it too), outside any
// unnamed namespace: one type in both modules.
struct PeerCallable {
    void operator()() const {}
};

namespace {

struct NothingCreator {
    bool* asked;
    void* operator()() const {
        *asked = true;
        return nullptr;  // the registry keeps nothing and asks again next time
    }
    bool operator==(const NothingCreator&) const { return true; }
};

bool ServiceRegistered() {
    bool asked = false;
    zor::GetGlobalObject("StringTableObject", zor::Function<void*()>(NothingCreator{&asked}));
    return !asked;
}

struct Peer {
    HMODULE module = LoadLibraryA(platform::PluginFileName("string_table_peer").c_str());
    template <class Fn>
    Fn Get(const char* name) {
        return platform::ProcAddress<Fn>(module, name);
    }
    ~Peer() {
        if (module) FreeLibrary(module);
    }
};

TEST(StringTableSharing, AnotherModuleUsesOursBySlot) {
    if (ServiceRegistered()) GTEST_SKIP() << "a service is registered already; run this test on its own";
    EXPECT_EQ(GetCommonString("FiveElements_Water"), "\xE6\xB0\xB4");  // registers ours
    Peer peer;
    ASSERT_NE(peer.module, nullptr) << platform::LastLoaderError();
    auto load = peer.Get<bool (*)(const char*)>("PeerLoadTableBySlot");
    auto get = peer.Get<const char* (*)(const char*, const char*)>("PeerGetStringBySlot");
    EXPECT_TRUE(load("common"));
    EXPECT_STREQ(get("common", "FiveElements_Fire"), "\xE7\x81\xAB");
    EXPECT_STREQ(get("common", "NoSuchKey"), "");
    EXPECT_EQ(GetCommonString("FiveElements_Fire"), "\xE7\x81\xAB");
}

TEST(StringTableSharing, WeUseAnotherModulesServiceBySlot) {
    if (ServiceRegistered()) GTEST_SKIP() << "a service is registered already; run this test on its own";
    Peer peer;
    ASSERT_NE(peer.module, nullptr) << platform::LastLoaderError();
    peer.Get<void (*)()>("PeerRegisterService")();
    ASSERT_TRUE(ServiceRegistered());
    EXPECT_EQ(GetCommonString("FiveElements_Wood"), "peer:common");  // through slot 1
    auto* shared = static_cast<StringTable*>(
        zor::GetGlobalObject("StringTableObject", zor::Function<void*()>(StringTableCreator())));
    EXPECT_TRUE(shared->LoadTable("other"));  // through slot 0
    EXPECT_EQ(shared->GetString("other", "FiveElements_Wood"), "peer:other");
    peer.module = nullptr;  // the service lives in the peer: keep its code for the process
}

// What another module throws is caught here as its type: one C++ runtime, one standard library.
TEST(ModuleBoundary, ExceptionsOfAnotherModuleAreCaughtAsTheirTypes) {
    Peer peer;
    ASSERT_NE(peer.module, nullptr) << platform::LastLoaderError();
    auto raise = peer.Get<void (*(*)())(int)>("PeerThrower")();
    try {
        raise(0);
        ADD_FAILURE() << "no out_of_range";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    try {
        raise(1);
        ADD_FAILURE() << "no zor::String";
    } catch (const zor::String& text) {
        EXPECT_NE(text.find("]QueryChildContainer()["), std::string::npos) << text;
    }
    EXPECT_THROW(raise(2), std::bad_alloc);
    peer.module = nullptr;  // thrown objects' tables live in the peer: keep its code
}

// Functions of a callable without equality made in two modules are apart, also when the two
// modules' counters give them the same serial.
TEST(ModuleBoundary, FunctionsMadeInTwoModulesAreApartWhateverTheirSerials) {
    Peer peer;
    ASSERT_NE(peer.module, nullptr) << platform::LastLoaderError();
    auto next = peer.Get<unsigned long long (*)()>("PeerNextSerial");
    auto make = peer.Get<void (*)(zor::Function<void()>*)>("PeerFunction");
    unsigned long long theirs = next(), ours = zor::function::detail::NewLineage().serial;
    while (ours < theirs) ours = zor::function::detail::NewLineage().serial;
    while (theirs < ours) theirs = next();
    zor::Function<void()> fromPeer;
    make(&fromPeer);
    const zor::Function<void()> mine{PeerCallable{}};  // the same serial in this module
    EXPECT_FALSE(mine == fromPeer);
    EXPECT_FALSE(fromPeer == mine);
    const zor::Function<void()> copy(fromPeer);
    EXPECT_TRUE(copy == fromPeer);
    peer.module = nullptr;  // the peer's invoker stays in use
}

}  // namespace
