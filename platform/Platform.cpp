/*
 * Gives the rest of the program one interface over Windows and POSIX. On non-Windows builds it
 * supplies the Win32-named loader, file, number and GUID-equality calls on top of dlopen and the C
 * library. Number parsing goes through one saturating scanner shared by ScanInt, ParseInt64 and
 * _atoi64. The module and program path helpers follow the same rule as this file's LoadLibraryA: a
 * bare name is looked for beside the program first. OpenRegularFile and ReadFileAt give the PE
 * reader all-or-nothing positioned reads. The remaining functions cover GUID text, local time and
 * time zones, GBK decoding, call stacks and memory figures; GbkDecoder alone keeps state, one
 * iconv converter.
 */
#include "platform/Platform.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif
#ifdef _WIN32
#include <psapi.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <iconv.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// Set when built with AddressSanitizer, whether GCC's macro or Clang's feature test reports it.
#define ZOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOR_ADDRESS_SANITIZER 1
#endif
#endif
#if ZOR_ADDRESS_SANITIZER
// The bytes AddressSanitizer's allocator has handed out and not taken back (its runtime's own).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#ifndef _WIN32
// Compares GUIDs field by field, with Data4 compared as its 8 bytes.
bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}
#endif

namespace {

// p must be non-null and zero-terminated; the null byte stops the loop.
const char* SkipSpace(const char* p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// isdigit's answer in every locale, without a call per byte.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads [sign]digits; saturates at the bounds. Returns false when no digit follows.
bool ScanSigned(const char* text, long long lo, long long hi, long long& out) {
    if (!text) return false;
    // A digit or a sign is white space in no locale: the usual text asks nothing of it.
    const char* p = IsDigit(*text) || *text == '-' || *text == '+' ? text : SkipSpace(text);
    // One sign at most is taken, so "+-5" fails because no digit follows.
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    // At least one digit is required: "", " -" and "x1" all return false and leave out untouched.
    if (!IsDigit(*p)) return false;
    // Accumulate as a negative number so that the lowest value fits. Eighteen digits never
    // reach it; later ones are checked one by one.
    long long value = 0;
    // Eighteen digits reach at most 10^18 - 1, well inside the range, so no check is needed. For
    // example, "-123" gives value 0, -1, -12, -123.
    for (int n = 0; n < 18 && IsDigit(*p); ++n, ++p) value = value * 10 - (*p - '0');
    bool overflow = false;
    // Digits after an overflow are still consumed, so the whole number is skipped.
    for (; IsDigit(*p); ++p) {
        int digit = *p - '0';
        if (!overflow) {
            // value * 10 - digit would pass LLONG_MIN (which ends in 8).
            constexpr long long kLimit = LLONG_MIN / 10;
            // kLimit is LLONG_MIN / 10 truncated toward zero, -922337203685477580. value * 10 -
            // digit stays representable only while value is above it, or equal to it with digit at
            // most 8.
            if (value < kLimit || (value == kLimit && digit > 8)) {
                overflow = true;
            } else {
                value = value * 10 - digit;
            }
        }
    }
    // An overflowed number saturates to the bound on its side.
    if (overflow) {
        out = negative ? lo : hi;
    } else if (negative) {
        // With ScanInt, "-3000000000" is below INT_MIN and gives INT_MIN.
        out = value < lo ? lo : value;
    } else {
        // Comparing with -hi before negating keeps LLONG_MIN from ever being negated.
        // "9223372036854775808" reaches value LLONG_MIN, which is below -LLONG_MAX, so the result
        // is LLONG_MAX.
        out = (value < -hi) ? hi : -value;
    }
    return true;
}

// The digit's value, or -1 when c is not a hexadecimal digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

#ifndef _WIN32
// As Windows does, a bare module name is looked for in the program's directory first, then
// along the loader's search path.
HMODULE LoadLibraryA(const char* fileName) {
    // A null name fails like a failed load.
    if (!fileName) return nullptr;
    // A name with no '/' is first tried beside the program. RTLD_NOW resolves every symbol at load
    // time, so a missing one makes the load fail here; RTLD_LOCAL keeps the module's symbols out
    // of later lookups.
    if (*fileName && !std::strchr(fileName, '/')) {
        const std::string directory = platform::ProgramDirectory();
        const std::string path = directory + fileName;
        if (!directory.empty() && access(path.c_str(), F_OK) == 0) return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

// A null module or name gives null rather than reaching dlsym.
FARPROC GetProcAddress(HMODULE module, const char* procName) {
    if (!module || !procName) return nullptr;
    return dlsym(module, procName);
}

// Returns 1 on success and 0 on failure or null, matching Win32's nonzero-means-success
// convention.
int FreeLibrary(HMODULE module) {
    if (!module) return 0;
    return dlclose(module) == 0 ? 1 : 0;
}

// *file is cleared before the other checks, so a caller never sees a stale stream. ENOENT stands
// in when fopen fails without setting errno.
errno_t fopen_s(FILE** file, const char* fileName, const char* mode) {
    if (!file) return EINVAL;
    *file = nullptr;
    if (!fileName || !mode) return EINVAL;
    *file = std::fopen(fileName, mode);
    return *file ? 0 : (errno ? errno : ENOENT);
}

// Returns 0 for null or for text that is not a number, and saturates at the int64 bounds.
__int64 _atoi64(const char* text) { return platform::ParseInt64(text); }
#endif

namespace platform {

// Uppercase hex in braces takes 38 characters plus the terminator, which fits the 40-byte buffer.
std::string GuidToString(const GUID& id) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                  id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

bool GuidFromString(const char* text, GUID& out) {
    if (!text) return false;
    std::string s(text);
    // Both the bare 36-character form and the braced 38-character form are accepted.
    if (s.size() == 38) {
        if (s.front() != '{' || s.back() != '}') return false;
        s = s.substr(1, 36);
    }
    if (s.size() != 36) return false;
    uint8_t bytes[16];
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        // Dashes must sit at 8, 13, 18 and 23. The other 32 characters are read in pairs and fill
        // exactly 16 bytes.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-') return false;
            ++i;
            continue;
        }
        int hi = HexValue(s[i]), lo = HexValue(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    GUID id;
    // Fields are read big-endian from the text, so "01020304-..." gives Data1 0x01020304 on any
    // host, matching the order GuidToString writes.
    id.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    id.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    id.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(id.Data4, bytes + 8, 8);
    // out is written only after the whole text parsed.
    out = id;
    return true;
}

bool ScanInt(const char* text, int& value) {
    long long v;
    if (!ScanSigned(text, INT_MIN, INT_MAX, v)) return false;
    // ScanSigned already clamped v to the int range, so the cast is exact.
    value = static_cast<int>(v);
    return true;
}

// Returns 0 when there is no number, which callers cannot tell apart from "0".
__int64 ParseInt64(const char* text) {
    long long v = 0;
    if (!ScanSigned(text, LLONG_MIN, LLONG_MAX, v)) return 0;
    return v;
}

// Gives "name.dll" on Windows and "libname.so" elsewhere; PluginFileName adds no "lib" prefix.
std::string ModuleFileName(const char* name) {
#ifdef _WIN32
    return std::string(name) + ".dll";
#else
    return std::string("lib") + name + ".so";
#endif
}

bool LocalTime(__int64 t, std::tm& out) {
    // Refuses a time that time_t cannot hold, such as a value past 32 bits where time_t is 32-bit,
    // rather than truncating it.
    if (static_cast<__int64>(static_cast<time_t>(t)) != t) return false;
    const time_t value = static_cast<time_t>(t);
    // The result is built in a local, so out changes only on success.
    std::tm result{};
#ifdef _WIN32
    if (localtime_s(&result, &value) != 0) return false;
#else
    if (!localtime_r(&value, &result)) return false;
#endif
    out = result;
    return true;
}

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());  // an empty value removes the variable
#else
    // An empty value unsets the variable here too, matching what _putenv_s does on Windows.
    if (value.empty()) {
        unsetenv(name);
    } else {
        setenv(name, value.c_str(), 1);
    }
#endif
}

void SetTimeZone(const std::string& zone) {
    // TZ is re-read by the C library only after tzset, which ApplyTimeZone calls.
    SetEnvironment("TZ", zone);
    ApplyTimeZone();
}

void ApplyTimeZone() {
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
}

namespace {
// The file name of the module whose code or data holds address, "" when unknown; on Windows
// also its handle.
std::string ModulePathOf(const void* address, HMODULE* handle = nullptr) {
#ifdef _WIN32
    // The flags take no reference on the module, so nothing needs releasing; the handle stays
    // valid only while the module is loaded.
    HMODULE module = nullptr;
    char name[MAX_PATH];
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module)) {
        return std::string();
    }
    if (handle) *handle = module;
    const DWORD length = GetModuleFileNameA(module, name, MAX_PATH);
    // A name that fills all of MAX_PATH may be truncated, so it is treated as unknown.
    return length > 0 && length < MAX_PATH ? std::string(name, length) : std::string();
#else
    (void)handle;
    Dl_info info;
    return dladdr(address, &info) && info.dli_fname ? std::string(info.dli_fname) : std::string();
#endif
}
}  // namespace

// The trailing separator is kept: "/opt/app/libx.so" gives "/opt/app/".
std::string ModuleDirectoryOf(const void* address) {
    const std::string path = ModulePathOf(address);
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramDirectory() {
#ifdef _WIN32
    char path[MAX_PATH];
    // On failure length is 0, so exe is empty and the result is "".
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string exe(path, length);
    size_t slash = exe.find_last_of("\\/");
#else
    char path[4096];
    // readlink writes no terminator, so length alone gives the size. A link longer than 4095 bytes
    // comes back truncated.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    std::string exe(path, static_cast<size_t>(length));
    size_t slash = exe.rfind('/');
#endif
    // The trailing separator is kept so a bare file name can be appended directly, as LoadLibraryA
    // and LoaderPath do.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string LocalTimeText(const std::tm& t) {
    char text[32];
    // The 19-character stamp fits the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
}

std::string LocalTimeText(__int64 t) {
    std::tm local{};
    // Gives "no valid time" when t does not fit time_t or the conversion fails.
    return LocalTime(t, local) ? LocalTimeText(local) : std::string("no valid time");
}

FILE* OpenRegularFile(const char* fileName) {
    if (!fileName) return nullptr;
#ifdef _WIN32
    FILE* file = nullptr;
    // The file is opened first and then checked with fstat, so the check applies to the very file
    // that was opened.
    if (fopen_s(&file, fileName, "rb") != 0 || !file) return nullptr;
    struct _stat64 info;
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        return nullptr;
    }
    return file;
#else
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    // Clearing the file status flags turns O_NONBLOCK back off, so reads block normally; O_CLOEXEC
    // is a descriptor flag and stays set.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "rb");
    // When fdopen fails, no stream owns the descriptor, so it is closed here.
    if (!file) close(fd);
    return file;
#endif
}

// converter_ stays null when iconv lacks GBK; DecodeOne then returns 0 for every two-byte
// sequence.
GbkDecoder::GbkDecoder() {
#ifndef _WIN32
    iconv_t converter = iconv_open("UTF-8", "GBK");
    if (converter != reinterpret_cast<iconv_t>(-1)) converter_ = converter;
#endif
}

GbkDecoder::~GbkDecoder() {
#ifndef _WIN32
    if (converter_) iconv_close(static_cast<iconv_t>(converter_));
#endif
}

// Returns the bytes consumed: 1 for ASCII, 2 for a decoded pair, and 0, with out unchanged, when
// the bytes cannot be decoded. The caller decides how to skip past them.
size_t GbkDecoder::DecodeOne(const char* p, size_t n, std::string& out) {
    if (!p || n == 0) return 0;
    const unsigned char lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) {
        out += *p;
        return 1;
    }
    // Two bytes: a lead byte 0x81..0xFE, then a trail byte 0x40..0xFE other than 0x7F.
    if (lead == 0x80 || lead == 0xFF || n < 2) return 0;
    const unsigned char trail = static_cast<unsigned char>(p[1]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return 0;
#ifdef _WIN32
    wchar_t wide[2];
    // Code page 936 is GBK. MB_ERR_INVALID_CHARS makes an unmapped pair fail instead of becoming a
    // default character.
    const int units = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, p, 2, wide, 2);
    if (units <= 0) return 0;
    char utf8[8];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr);
    if (bytes <= 0) return 0;
    out.append(utf8, static_cast<size_t>(bytes));
    return 2;
#else
    if (!converter_) return 0;
    // Resetting the state keeps an earlier failed conversion from affecting this pair.
    iconv(static_cast<iconv_t>(converter_), nullptr, nullptr, nullptr, nullptr);  // a fresh state
    char in[2] = {p[0], p[1]};
    char utf8[8];
    char* from = in;
    char* to = utf8;
    size_t left = 2, room = sizeof utf8;
    // A leftover byte means the pair was not converted as one character.
    if (iconv(static_cast<iconv_t>(converter_), &from, &left, &to, &room) == static_cast<size_t>(-1) || left != 0) {
        return 0;
    }
    out.append(utf8, static_cast<size_t>(to - utf8));
    return 2;
#endif
}

bool ReadFileAt(FILE* file, uint64_t offset, void* out, size_t size) {
    // True only when exactly size bytes were read at offset. A zero size with a null buffer is
    // allowed.
    if (!file || (size && !out)) return false;
#ifdef _WIN32
    // An offset beyond the signed seek range is refused before seeking.
    if (offset > static_cast<uint64_t>(INT64_MAX) || _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) != 0) {
        return false;
    }
#else
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) ||
        fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        return false;
    }
#endif
    // A short read at the end of the file fails; PeReader::Name relies on this to find how many
    // bytes remain.
    return std::fread(out, 1, size, file) == size;
}

std::string LoaderPath(const char* fileName) {
    if (!fileName || !*fileName) return std::string();
#ifdef _WIN32
    // Mapped, not run: no entry point, no imports resolved. A module already loaded answers its
    // own file.
    HMODULE module = LoadLibraryExA(fileName, nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!module) return std::string();
    // The buffer starts at MAX_PATH and doubles while the name fills it (n equal to the size means
    // it was cut), giving up at 32768.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(module, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) {
            path.clear();
            break;
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768) {
            path.clear();
            break;
        }
        path.resize(path.size() * 2);
    }
    // Releases only the reference taken above; a module that was already loaded stays loaded.
    FreeLibrary(module);
    return path;
#else
    // Mirrors this file's LoadLibraryA: the program's directory first, otherwise the name is
    // returned unchanged for dlopen to search. A non-empty name therefore never yields "".
    if (!std::strchr(fileName, '/')) {
        const std::string directory = ProgramDirectory();
        const std::string beside = directory + fileName;
        if (!directory.empty() && access(beside.c_str(), F_OK) == 0) return beside;
    }
    return fileName;
#endif
}

std::string SearchModuleFile(const char* fileName) {
    if (!fileName || !*fileName) return std::string();
#ifdef _WIN32
    char found[MAX_PATH];
    // Searches the default path order and appends ".dll" only when the name has no extension.
    // PluginModule turns to this when LoaderPath finds nothing.
    const DWORD n = SearchPathA(nullptr, fileName, ".dll", MAX_PATH, found, nullptr);
    return n > 0 && n < MAX_PATH ? std::string(found, n) : std::string();
#else
    return LoaderPath(fileName);
#endif
}

bool IsModuleLoaded(const char* fileName) {
    if (!fileName) return false;
#ifdef _WIN32
    return GetModuleHandleA(fileName) != nullptr;
#else
    std::string path = fileName;
    // Uses the same beside-the-program lookup as LoadLibraryA, so the same file is asked about.
    if (!std::strchr(fileName, '/') && access((ProgramDirectory() + fileName).c_str(), F_OK) == 0) {
        path = ProgramDirectory() + fileName;
    }
    // RTLD_NOLOAD loads nothing; it returns a handle only for a module already loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);  // NOLOAD took a reference of its own
    return handle != nullptr;
#endif
}

void PinModuleOf(const void* address) {
#ifdef _WIN32
    HMODULE module = nullptr;
    // A pinned module stays loaded until the process ends, whatever FreeLibrary calls follow; a
    // failure is ignored.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       static_cast<LPCSTR>(address), &module);
#else
    (void)address;
#endif
}

// Gives "name.dll" or "name.so", with no "lib" prefix unlike ModuleFileName.
std::string PluginFileName(const char* name) {
#ifdef _WIN32
    return std::string(name) + ".dll";
#else
    return std::string(name) + ".so";
#endif
}


namespace {

std::string Demangled(const std::string& name) {
#if defined(__GNUC__)
    int status = 0;
    // Any nonzero status leaves the name as given. The returned buffer comes from malloc and is
    // released with free, which also accepts null.
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    std::string out = (status == 0 && readable) ? readable : name;
    std::free(readable);
    return out;
#else
    return name;
#endif
}

#ifdef _WIN32
std::string Hex(uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// The exported function nearest below address in its module; the module's file name.
std::string DescribeAddress(void* address) {
    HMODULE module = nullptr;
    std::string name = ModulePathOf(address, &module);
    // Without a module the address alone is shown, in hex.
    if (!module) return Hex(reinterpret_cast<uintptr_t>(address));
    name = name.substr(name.find_last_of("\\/") + 1);
    // The handle is the module's load address, where the mapped image begins with its DOS header.
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    if (static_cast<const unsigned char*>(address) < base) return Hex(reinterpret_cast<uintptr_t>(address));
    const uintptr_t offset = static_cast<const unsigned char*>(address) - base;
    // e_lfanew gives the offset of the NT headers within the image.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const char* best = nullptr;
    uintptr_t bestRva = 0;
    if (dir.Size != 0) {
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
        const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
        const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
        const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
        // Keeps the named export with the highest function RVA that does not exceed offset; on a
        // tie the later name wins.
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
            const uintptr_t rva = functions[ordinals[i]];
            if (rva <= offset && rva >= bestRva) {
                best = reinterpret_cast<const char*>(base + names[i]);
                bestRva = rva;
            }
        }
    }
    // With no export at or below the address, the result is the module name plus its offset in the
    // module.
    if (!best) return name + "+" + Hex(offset);
    return name + ": " + Demangled(best) + "+" + Hex(offset - bestRva);
}
#else
// "module(mangled+0x1f) [0x...]" -> "module: demangled+0x1f"
std::string DescribeSymbol(const char* symbol) {
    std::string s(symbol);
    size_t open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
    // A symbol with no "(", no "+" after it, or an empty name such as "(+0x10)" is returned
    // unchanged.
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
    std::string out = s.substr(0, open) + ": " + Demangled(s.substr(open + 1, plus - open - 1));
    size_t close = s.find(')', plus);
    // The "+0x1f" part is copied up to the closing parenthesis; the bracketed address is dropped.
    if (close != std::string::npos) out += s.substr(plus, close - plus);
    return out;
}
#endif

}  // namespace

std::vector<std::string> CallStack(int skip) {
    std::vector<std::string> out;
    void* frames[64];
    // At most 64 frames are captured, this function's own included; skip counts further caller
    // frames to drop.
    ++skip;  // this function
#ifdef _WIN32
    const int count = RtlCaptureStackBackTrace(0, 64, frames, nullptr);
    for (int i = skip; i < count; ++i) out.push_back(DescribeAddress(frames[i]));
#else
    const int count = backtrace(frames, 64);
    // backtrace_symbols returns one malloc'd block that is freed once. When it fails, every frame
    // is shown as "?".
    char** symbols = backtrace_symbols(frames, count);
    for (int i = skip; i < count; ++i) out.push_back(symbols ? DescribeSymbol(symbols[i]) : std::string("?"));
    std::free(symbols);
#endif
    return out;
}

// With GCC and Clang, typeid names are Itanium-mangled and are demangled here; elsewhere the name
// is returned as given.
std::string TypeName(const std::type_info& type) { return Demangled(type.name()); }

std::string LastLoaderError() {
#ifdef _WIN32
    return std::to_string(GetLastError());
#else
    // dlerror also clears the error, so a second call returns "".
    const char* e = dlerror();
    return e ? e : "";
#endif
}

#ifdef _WIN32
namespace {

// The handles of this process in the system's list of every process's handles (ntdll's extended
// handle information, laid out alike on x86 and x86-64, on Windows and under Wine); 0 when the
// list cannot be read.
uint64_t HandlesListed() {
    using Query = LONG(WINAPI*)(ULONG information, void* buffer, ULONG size, ULONG* needed);
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const Query query = ntdll ? ProcAddress<Query>(ntdll, "NtQuerySystemInformation") : nullptr;
    if (!query) return 0;
    struct Entry {
        void* object;
        ULONG_PTR process, handle;
        ULONG access;
        USHORT backTrace, type;
        ULONG attributes, reserved;
    };
    const ULONG kExtendedHandleInformation = 64;
    const LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
    const DWORD self = GetCurrentProcessId();
    // The buffer doubles from 64 KiB up to 256 MiB while the call reports a length mismatch. Any
    // other status ends the loop, and a failure yields 0.
    for (SIZE_T size = SIZE_T{1} << 16; size <= SIZE_T{1} << 28; size *= 2) {
        // Committed and released here, so that the commit charge read beside stays where it was.
        void* buffer = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!buffer) return 0;
        const LONG status = query(kExtendedHandleInformation, buffer, static_cast<ULONG>(size), nullptr);
        uint64_t own = 0;
        if (status == 0) {
            const ULONG_PTR listed = *static_cast<const ULONG_PTR*>(buffer);
            // Only as many entries are read as fit after the header of two pointer-sized words,
            // the first holding the count.
            const ULONG_PTR fits = (size - 2 * sizeof(ULONG_PTR)) / sizeof(Entry);
            const Entry* entries = reinterpret_cast<const Entry*>(static_cast<const char*>(buffer) + 2 * sizeof(ULONG_PTR));
            // own counts the entries whose process id is this process's.
            for (ULONG_PTR i = 0; i < listed && i < fits; ++i) own += entries[i].process == self;
        }
        VirtualFree(buffer, 0, MEM_RELEASE);
        if (status != kLengthMismatch) return own;
    }
    return 0;
}

}  // namespace
#endif

bool ReadMemoryFigures(MemoryFigures& out) {
    // Reset first, so any figure the platform cannot supply stays 0.
    out = MemoryFigures();
#ifdef _WIN32
    // PagefileUsage is the commit charge: the private bytes (what PrivateUsage repeats, which
    // Wine leaves at 0).
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return false;
    out.bytes = counters.PagefileUsage;
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles)) out.handles = handles;
    // Wine answers 0, which no process on Windows does: the system's list tells instead.
    if (out.handles == 0) out.handles = HandlesListed();
    return true;
#else
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return false;
    unsigned long long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
    std::fclose(statm);
    if (!read) return false;
    // statm gives sizes in pages; its second field, the resident pages, is converted to bytes.
    out.bytes = resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
#if ZOR_ADDRESS_SANITIZER
    // AddressSanitizer hands out the memory itself: glibc's heap sees none of it.
    out.heap = __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // mallinfo2 exists from glibc 2.33; uordblks is the bytes currently allocated from the heap.
    out.heap = mallinfo2().uordblks;
#endif
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(fds)) {
            // Skips "." and "..".
            if (entry->d_name[0] != '.') ++out.handles;
        }
        closedir(fds);
        // opendir's own descriptor appears in the listing and is subtracted here.
        --out.handles;  // the directory being read
    }
    return true;
#endif
}

}  // namespace platform
