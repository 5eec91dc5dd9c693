// Thin layer over the operating system for the few Windows facilities the plugin code uses,
// so that the same sources build on Windows and on Linux. On Windows the real calls are used.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#if defined(__MINGW32__)
#include <pthread.h>
#endif
#else

using __int64 = long long;

// A 16-byte identifier laid out like the Windows GUID.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

using HMODULE = void*;
using FARPROC = void*;
using errno_t = int;

// A bare name (no '/') is looked for in the program's directory first, as on Windows.
HMODULE LoadLibraryA(const char* fileName);
FARPROC GetProcAddress(HMODULE module, const char* procName);
int FreeLibrary(HMODULE module);
errno_t fopen_s(FILE** file, const char* fileName, const char* mode);
__int64 _atoi64(const char* text);

bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
#endif

namespace platform {

// Registry format, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
std::string GuidToString(const GUID& id);
// Accepts the registry format with or without braces, in any letter case. False (and out
// untouched) on any other text.
bool GuidFromString(const char* text, GUID& out);

// What sscanf_s(text, "%d", &value) does: skips leading white space, reads an optional sign
// and decimal digits up to the first other character. Returns false and leaves value
// untouched when there are no digits (or text is null). A number outside the 32-bit range
// saturates to INT_MAX or INT_MIN (the C runtime's own result for such text is undefined).
bool ScanInt(const char* text, int& value);

// _atoi64: leading white space, optional sign, decimal digits up to the first other
// character; 0 when there are none (or text is null). Saturates outside the 64-bit range.
__int64 ParseInt64(const char* text);

// The local calendar time of t (seconds since 1970-01-01 UTC) under the process's time zone;
// thread-safe. The zone (TZ) is read at the first conversion of the process; a change of TZ at
// run time takes effect once the process calls tzset(), as POSIX has it (asking for the zone
// again at every call would cost a look at /etc/localtime each time). False, with out
// untouched, when t cannot be represented as a calendar time.
bool LocalTime(__int64 t, std::tm& out);

// Sets a variable of the process's environment; an empty value removes it.
void SetEnvironment(const char* name, const std::string& value);

// Sets the process's time zone variable TZ (empty: unset, the system's zone) and applies it to
// the conversions that follow (tzset, _tzset on Windows).
void SetTimeZone(const std::string& zone);
// Applies the zone variable as it stands now.
void ApplyTimeZone();

// "YYYY-MM-DD HH:MM:SS" of a calendar time; of t (seconds since the epoch) in local time, or
// "no valid time" when it cannot be converted.
std::string LocalTimeText(const std::tm& t);
std::string LocalTimeText(__int64 t);

// Opens an existing regular file for reading in binary mode. Anything else (a directory, a
// FIFO, a device) is refused without waiting on it: null, as for a file that does not exist.
FILE* OpenRegularFile(const char* fileName);

// Reads size bytes at offset (64-bit) of an open file; false when the file ends before them or
// cannot be read there.
bool ReadFileAt(FILE* file, uint64_t offset, void* out, size_t size);

// The file LoadLibraryA(fileName) loads. On Windows the name is resolved by the loader itself
// (its search order, ".dll" added to a name without one), by mapping the file as an image
// without running any of its code; "" when the loader finds or accepts no such file. Elsewhere
// the path LoadLibraryA hands to dlopen: the program's directory for a bare name that is there,
// else the name as it is. Loading the answer loads the same file.
std::string LoaderPath(const char* fileName);
// Where a module file of this name is found, whether or not the loader would take it (one built
// for another processor, say): on Windows by the system's search (the program's directory, the
// working directory, the system's, PATH; ".dll" added to a bare name); elsewhere LoaderPath's
// answer. "" when there is none.
std::string SearchModuleFile(const char* fileName);

// Text in the game's code page, GBK (Windows code page 936), decoded to UTF-8 by the system's
// converter (iconv; MultiByteToWideChar on Windows), one character at a time.
class GbkDecoder {
public:
    GbkDecoder();
    ~GbkDecoder();
    GbkDecoder(const GbkDecoder&) = delete;
    GbkDecoder& operator=(const GbkDecoder&) = delete;

    // Appends the character at p (n bytes there) to out as UTF-8: the bytes it took, or 0 when
    // they begin no GBK character (nothing appended).
    size_t DecodeOne(const char* p, size_t n, std::string& out);

private:
#ifndef _WIN32
    void* converter_ = nullptr;  // iconv's descriptor; owned (Windows converts with no state)
#endif
};

// The file name under which the platform's loader finds a module called `name` ("Rennak"
// gives "Rennak.dll" on Windows and "libRennak.so" elsewhere).
std::string ModuleFileName(const char* name);

// The file name of a plugin module called `name`: "QRN_DailyActivity.dll" on Windows,
// "QRN_DailyActivity.so" elsewhere (no "lib" prefix).
std::string PluginFileName(const char* name);

// Whether the module of this file name (bare names: beside the program) is loaded in the process;
// asking does not load it.
bool IsModuleLoaded(const char* fileName);

// Keeps the module holding `address` loaded until the process ends, whatever FreeLibrary is
// called later (on Windows by pinning it; elsewhere the module is linked so as never to unload).
void PinModuleOf(const void* address);

// The directory of the module (program or library) whose code or data holds `address`, with a
// trailing separator; "" when unknown.
std::string ModuleDirectoryOf(const void* address);

// The directory of the running program, with a trailing separator; "" when unknown.
std::string ProgramDirectory();

// The last loader error as text, empty when there is none.
std::string LastLoaderError();

// Ends a recursive mutex's own resources as its owner ends. libstdc++ with POSIX threads (MinGW's)
// initialises std::recursive_mutex statically and never destroys it, while winpthreads makes its
// memory at the first lock: without this each mutex ever locked would keep it. Elsewhere the
// mutex ends itself and this does nothing.
template <class Mutex>
void EndRecursiveMutex(Mutex& mutex) {
#if defined(__MINGW32__) && defined(_GLIBCXX_HAS_GTHREADS)
    pthread_mutex_destroy(mutex.native_handle());
#else
    (void)mutex;
#endif
}

// What the operating system tells of this process's memory and handles, for soak runs. On
// Windows: private bytes (the committed memory of the process alone) and the handle count (from
// the system's list of handles where the count reads 0, as Wine's does), heap 0. Elsewhere:
// resident bytes, the bytes the C heap has handed out (mallinfo2, or AddressSanitizer's count
// in a sanitizer build; 0 where the heap does not say), and the open file descriptors. False
// when nothing could be read.
struct MemoryFigures {
    uint64_t bytes = 0;    // private bytes, or resident bytes
    uint64_t heap = 0;     // bytes handed out by the C heap
    uint64_t handles = 0;  // handles, or file descriptors
};
bool ReadMemoryFigures(MemoryFigures& out);

}  // namespace platform

#include <typeinfo>

namespace platform {
// The calling thread's stack, innermost first, without the `skip` innermost callers of this
// function: "module: function+0xoffset" where the function's name is known (on Windows only
// exported functions are), "module+0xoffset" otherwise.
std::vector<std::string> CallStack(int skip);

// GetProcAddress typed as the caller expects the export to be (an exported address carries no
// type of its own); null when the module has no such export.
template <class Fn>
Fn ProcAddress(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The readable name of a type, as the platform's type information prints it.
std::string TypeName(const std::type_info& type);
}  // namespace platform
