// Whether a Windows plugin module was built for this host's processor, C++ ABI and runtime,
// told from its headers and the DLLs (and functions) it imports before it is loaded: a module of
// the other ABI numbers the virtual operations and lays out the standard types differently, and
// would crash at its first call rather than fail cleanly.
//
// A plugin file is untrusted input: the reader takes only what it needs from the open file, with
// bounded reads (headers, section table, import directory, the names it lists), so its memory
// stays within a fixed bound plus the file's section table, and its work is linear in what it
// reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The C++ ABIs and runtimes of this project's Windows builds.
enum class WindowsAbi {
    Microsoft,  // Microsoft's C++ ABI and standard library (vcruntime140.dll, msvcp140.dll, ucrtbase.dll)
    MinGW,      // MinGW-w64's GCC: Itanium's C++ ABI, libstdc++-6.dll
};

// The processors of PE images (the COFF header's Machine).
constexpr uint16_t kMachineX86 = 0x14C;
constexpr uint16_t kMachineX64 = 0x8664;

// What the reader takes from a file at most; beyond, the file is refused with the reason.
constexpr size_t kMaxImportedDlls = 4096;
constexpr size_t kMaxImportedNames = 65536;
constexpr size_t kMaxNameBytes = 4u << 20;  // all names together
constexpr size_t kMaxName = 4096;           // one name, its terminating zero included

// The DLLs a PE file imports, each with the names it takes from it (by ordinal: "#N").
struct PeImport {
    std::string dll;  // lower case
    std::vector<std::string> names;
};
struct PeFile {
    uint16_t machine = 0;
    std::vector<PeImport> imports;
};

// What a read cost, for tests of its bounds.
struct PeReadCounts {
    uint64_t bytesRead = 0;
    uint64_t sectionSteps = 0;  // sections looked at to place addresses
};

// Reads file's headers and import table. False, with why (when given) saying what is wrong,
// when the file is no PE image whose import table can be read within the limits.
bool ReadPeFile(const std::string& file, PeFile& out, std::string* why = nullptr, PeReadCounts* counts = nullptr);
bool ReadPeImports(const std::string& file, std::vector<PeImport>& imports);

// Why a plugin in file cannot be used by a host of abi on machine, or "" when nothing says so.
// The C++ ABI is told from the C++ runtime the plugin imports (libstdc++ or libgcc: GCC's;
// vcruntime140 or msvcp140: Microsoft's), never from its C runtime (msvcrt.dll, ucrtbase.dll
// and the api-ms-win-crt DLLs serve either). In Microsoft's ABI a module built against libc++
// is told by an imported name with libc++'s namespace (std::__1); one whose imports name no
// standard type cannot be told apart. A file that is no readable PE image is refused too.
std::string PluginAbiProblem(const std::string& file, WindowsAbi abi, uint16_t machine);

#ifdef _WIN32
#if defined(_MSC_VER)
constexpr WindowsAbi kHostAbi = WindowsAbi::Microsoft;
#else
constexpr WindowsAbi kHostAbi = WindowsAbi::MinGW;
#endif
#if defined(_M_X64) || defined(__x86_64__)
constexpr uint16_t kHostMachine = kMachineX64;
#else
constexpr uint16_t kHostMachine = kMachineX86;
#endif
#endif

}  // namespace host
