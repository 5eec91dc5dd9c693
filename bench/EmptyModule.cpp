// A library with nothing of its own, the floor of loading a module: loading it maps and binds
// the libraries the module imports (one name from each, never called), and runs nothing.
#include <mutex>
#include <string>

#include <google/protobuf/stubs/common.h>
#include <lua.hpp>
#include <tinyxml.h>

#include "zor/Files.h"

#ifdef _WIN32
#include <windows.h>
#define EMPTY_MODULE_EXPORT __declspec(dllexport)
#else
#define EMPTY_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" EMPTY_MODULE_EXPORT bool InitPlugin() { return true; }

// What keeps each import: the address of a name of that library (the C++ runtime's through a
// string that may throw, the C runtime's through an allocation, the 64-bit division helpers of
// a 32-bit process through a division, the threads library through the lock the module's locks
// are made of: MinGW's comes from its own DLL).
extern "C" EMPTY_MODULE_EXPORT const void* EmptyModuleImport(int which, long long a, long long b) {
    switch (which) {
        case 0: return reinterpret_cast<const void*>(&lua_gettop);
        case 1: return reinterpret_cast<const void*>(&zor::GetConfigDirectory);
        case 2: return reinterpret_cast<const void*>(&google::protobuf::ShutdownProtobufLibrary);
        case 3: return reinterpret_cast<const void*>(&TiXmlBase::SetCondenseWhiteSpace);
#ifdef _WIN32
        case 4: return reinterpret_cast<const void*>(&GetModuleHandleExA);
#endif
        case 5: {
            static std::recursive_mutex lock;
            std::lock_guard<std::recursive_mutex> held(lock);
            return &lock;
        }
        default: return new std::string(static_cast<size_t>(a / (b ? b : 1)), 'x');
    }
}
