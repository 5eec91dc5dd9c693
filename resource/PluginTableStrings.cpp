// GetTableString and GetCommonString for plugins built against the SDK (QRN::Strings): they use
// the string table service a module of the process registered (the daily activity module does
// while it loads) through its slots, and make none themselves; before one is registered they
// answer the empty text. The module's own helpers (StringTable.cpp) make the service.
#include "resource/StringTable.h"

#include "event/Function.h"
#include "zor/Files.h"

namespace {
// Asks the registry without registering anything.
struct NoService {
    void* operator()() const { return nullptr; }
    bool operator==(const NoService&) const { return true; }
};
}  // namespace

const std::string& GetTableString(const std::string& table, const std::string& key) {
    static const std::string empty;
    static StringTable* service = nullptr;  // the registry's, never freed
    if (!service) {
        service = static_cast<StringTable*>(zor::GetGlobalObject("StringTableObject", zor::Function<void*()>(NoService())));
    }
    return service ? service->GetString(table, key) : empty;
}

const std::string& GetCommonString(const std::string& key) { return GetTableString("common", key); }
