// The host's check of a plugin file before it is loaded: what it tells from the file, and what
// a hostile file can cost it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "CountingAllocation.h"
#include "TempDir.h"
#include "tests/PeImage.h"
#include "host/PluginAbi.h"
#include "host/PluginModule.h"

namespace {

using host::kMachineX64;
using host::kMachineX86;
using host::PluginAbiProblem;
using host::WindowsAbi;
using peimage::Imports;
using peimage::PeImage;
using peimage::PeSpec;
using peimage::Put;

// Plugins of the other C++ ABI, standard library or processor are refused by what they import
// and what they run on, both ways; the reason names it. The C runtime decides nothing.
TEST(PluginAbi, ModulesOfAnotherBuildAreRefusedWithTheirReason) {
    TempDir dir;
    auto file = [&](const char* name, const PeSpec& spec) { return dir.Write(name, PeImage(spec)); };
    const std::string mingw = file("mingw.dll", Imports({{"KERNEL32.dll", {"GetLastError"}},
                                                          {"libstdc++-6.dll", {"_ZdlPv"}}, {"msvcrt.dll", {"malloc"}}}));
    const std::string ours = file("ours.dll", Imports({{"vcruntime140.dll", {"__CxxFrameHandler3"}},
                                                        {"msvcp140.dll", {"?__ExceptionPtrCreate@@YAXPEAX@Z"}},
                                                        {"ucrtbase.dll", {"malloc"}}}));
    const std::string stl = file("stl.dll", Imports({{"MSVCP140.dll", {"?_Xlength_error@std@@YAXPEBD@Z"}},
                                                      {"VCRUNTIME140.dll", {"memcpy"}},
                                                      {"ZorCore.dll", {"?WriteLog@zor@@YAXABV?$basic_string@DU?$char_"
                                                                       "traits@D@std@@V?$allocator@D@2@@std@@@Z"}}}));
    // libc++'s own module: its standard types in std::__1, named by what it takes from the core
    // library (not the first name of the list).
    const std::string libcxx =
        file("libcxx.dll", Imports({{"vcruntime140.dll", {"__CxxFrameHandler3"}},
                                    {"ZorCore.dll", {"?GetEmptyString@zor@@YAABVString@1@XZ",
                                                     "?WriteLog@zor@@YAXABV?$basic_string@DU?$char_traits@D@__1@std@@V?"
                                                     "$allocator@D@23@@__1@std@@@Z"}}}));
    const std::string ucrt = file("ucrt.dll", Imports({{"api-ms-win-crt-heap-l1-1-0.dll", {"malloc"}},
                                                        {"api-ms-win-crt-runtime-l1-1-0.dll", {"_initterm"}}}));
    const std::string cOnly = file("c.dll", Imports({{"msvcrt.dll", {"malloc"}}, {"KERNEL32.dll", {"Sleep"}}}));
    const std::string gcc = file("gcc.dll", Imports({{"libgcc_s_seh-1.dll", {"_Unwind_Resume"}}}));
    const std::string mixed = file("mixed.dll", Imports({{"libstdc++-6.dll", {"_ZdlPv"}}, {"vcruntime140.dll", {"memcpy"}}}));
    PeSpec x86Spec = Imports({{"vcruntime140.dll", {"__CxxFrameHandler3"}}});
    x86Spec.machine = kMachineX86;
    x86Spec.wide = false;
    const std::string x86 = file("x86.dll", x86Spec);

    host::PeFile pe;
    ASSERT_TRUE(host::ReadPeFile(mingw, pe));
    EXPECT_EQ(pe.machine, kMachineX64);
    ASSERT_EQ(pe.imports.size(), 3u);
    EXPECT_EQ(pe.imports[1].dll, "libstdc++-6.dll");
    EXPECT_EQ(pe.imports[1].names, std::vector<std::string>{"_ZdlPv"});
    ASSERT_TRUE(host::ReadPeFile(x86, pe));
    EXPECT_EQ(pe.machine, kMachineX86);
    EXPECT_EQ(pe.imports.at(0).names, std::vector<std::string>{"__CxxFrameHandler3"});

    EXPECT_EQ(PluginAbiProblem(mingw, WindowsAbi::Microsoft, kMachineX64),
              "mingw.dll was built with MinGW (GCC's C++ ABI, imports libstdc++-6.dll); this host uses Microsoft's C++ "
              "ABI and standard library: build the plugin with the Microsoft-ABI SDK");
    EXPECT_EQ(PluginAbiProblem(mingw, WindowsAbi::MinGW, kMachineX64), "");
    EXPECT_EQ(PluginAbiProblem(ours, WindowsAbi::Microsoft, kMachineX64), "");
    EXPECT_EQ(PluginAbiProblem(ours, WindowsAbi::MinGW, kMachineX64),
              "ours.dll was built in Microsoft's C++ ABI (imports vcruntime140.dll); this host is MinGW's (GCC's C++ "
              "ABI, libstdc++-6.dll): build the plugin with the MinGW SDK");
    EXPECT_EQ(PluginAbiProblem(stl, WindowsAbi::Microsoft, kMachineX64), "");
    EXPECT_EQ(PluginAbiProblem(libcxx, WindowsAbi::Microsoft, kMachineX64),
              "libcxx.dll was built against libc++ (imports ?WriteLog@zor@@YAXABV?$basic_string@DU?$char_traits@D@__1@"
              "std@@V?$allocator@D@23@@__1@std@@@Z from zorcore.dll); this host's modules use Microsoft's standard "
              "library, whose standard types differ");
    EXPECT_NE(PluginAbiProblem(libcxx, WindowsAbi::MinGW, kMachineX64), "");
    // Every name of every DLL is read: libc++'s first, between others or last among a DLL's
    // names, in the first DLL or the last, and from libc++'s own DLL; in both image formats.
    const std::string cxx = "??1?$basic_string@DU?$char_traits@D@__1@std@@V?$allocator@D@23@@__1@std@@QAE@XZ";
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>>> positions = {
        {"zorcore.dll", {{"ZorCore.dll", {cxx, "?a@zor@@YAXXZ", "?b@zor@@YAXXZ"}}, {"vcruntime140.dll", {"memcpy"}}}},
        {"zorcore.dll", {{"vcruntime140.dll", {"memcpy"}}, {"ZorCore.dll", {"?a@zor@@YAXXZ", cxx, "?b@zor@@YAXXZ"}}}},
        {"zorcore.dll", {{"ZorCore.dll", {"?a@zor@@YAXXZ", cxx}}, {"vcruntime140.dll", {"memcpy"}}}},
        {"zorcore.dll", {{"vcruntime140.dll", {"memcpy", "memset"}}, {"ZorCore.dll", {cxx}}}},
        {"c++.dll", {{"c++.dll", {cxx}}, {"ZorCore.dll", {"?a@zor@@YAXXZ"}}, {"vcruntime140.dll", {"memcpy"}}}},
    };
    for (bool wide : {true, false}) {
        for (size_t r = 0; r < positions.size(); ++r) {
            const auto& row = positions[r];
            PeSpec spec = Imports(row.second);
            spec.wide = wide;
            spec.machine = wide ? kMachineX64 : kMachineX86;
            EXPECT_EQ(PluginAbiProblem(file("position.dll", spec), WindowsAbi::Microsoft, spec.machine),
                      "position.dll was built against libc++ (imports " + cxx + " from " + row.first +
                          "); this host's modules use Microsoft's standard library, whose standard types differ")
                << (wide ? "PE32+" : "PE32") << ", row " << r;
        }
    }
    // Microsoft's standard library alone tells Microsoft's ABI too.
    EXPECT_EQ(PluginAbiProblem(file("msvcp.dll", Imports({{"MSVCP140.dll", {"?_Xlength_error@std@@YAXPEBD@Z"}}})),
                               WindowsAbi::MinGW, kMachineX64),
              "msvcp.dll was built in Microsoft's C++ ABI (imports msvcp140.dll); this host is MinGW's (GCC's C++ ABI, "
              "libstdc++-6.dll): build the plugin with the MinGW SDK");
    for (WindowsAbi abi : {WindowsAbi::Microsoft, WindowsAbi::MinGW}) {
        EXPECT_EQ(PluginAbiProblem(ucrt, abi, kMachineX64), "");
        EXPECT_EQ(PluginAbiProblem(cOnly, abi, kMachineX64), "");
        EXPECT_NE(PluginAbiProblem(mixed, abi, kMachineX64), "");  // both C++ runtimes: neither host's
    }
    EXPECT_NE(PluginAbiProblem(gcc, WindowsAbi::Microsoft, kMachineX64).find("imports libgcc_s_seh-1.dll"),
              std::string::npos);
    EXPECT_EQ(PluginAbiProblem(x86, WindowsAbi::Microsoft, kMachineX64),
              "x86.dll is a 32-bit x86 module; this host is a 64-bit x86-64 process: use the plugin built for it");
    EXPECT_EQ(PluginAbiProblem(ours, WindowsAbi::Microsoft, kMachineX86),
              "ours.dll is a 64-bit x86-64 module; this host is a 32-bit x86 process: use the plugin built for it");
    EXPECT_EQ(PluginAbiProblem(x86, WindowsAbi::Microsoft, kMachineX86), "");
}

// A damaged image, cut anywhere or with offsets that point outside the file, is read within
// its bytes (the sanitizer build checks every read) and refused with what is wrong.
TEST(PluginAbi, DamagedFilesAreRefusedWithWhatIsWrong) {
    TempDir dir;
    const std::string whole = PeImage(Imports({{"libstdc++-6.dll", {"_ZdlPv"}}}));
    std::vector<host::PeImport> imports;
    for (size_t size = 0; size < whole.size(); size += 7) {
        const std::string problem =
            PluginAbiProblem(dir.Write("cut.dll", whole.substr(0, size)), WindowsAbi::Microsoft, kMachineX64);
        EXPECT_EQ(problem.rfind("cut.dll cannot be checked: ", 0), 0u) << size << ": " << problem;
    }
    auto why = [&](const std::string& bytes) {
        host::PeFile pe;
        std::string reason;
        EXPECT_FALSE(host::ReadPeFile(dir.Write("bad.dll", bytes), pe, &reason));
        EXPECT_TRUE(pe.imports.empty());
        return reason;
    };
    EXPECT_EQ(why("MZ"), "it is no Windows module (it does not start with a DOS header)");
    EXPECT_EQ(why("MX" + whole.substr(2)), "it is no Windows module (it does not start with a DOS header)");
    std::string noPe = whole;
    noPe[0x41] = 'X';  // "PX\0\0"
    EXPECT_EQ(why(noPe), "it is no Windows module (no PE header where its DOS header points)");
    noPe = whole;
    noPe[0x43] = 'X';  // "PE\0X"
    EXPECT_EQ(why(noPe), "it is no Windows module (no PE header where its DOS header points)");
    EXPECT_EQ(why(std::string("MZ") + std::string(62, '\xFF')),
              "it is no Windows module (no PE header where its DOS header points)");
    EXPECT_EQ(why(whole.substr(0, 0x80)), "its optional header is cut");
    EXPECT_EQ(why(whole.substr(0, 0x58 + 240 + 20)), "its section table is cut");
    std::string wild = whole;
    std::memset(&wild[0x58 + 240 + 20], 0xFF, 4);  // the section's bytes far past the end
    EXPECT_EQ(why(wild), "its import directory runs past the end of the file");
    std::string pe32 = whole;
    pe32[0x58] = 0x0C;  // neither magic
    EXPECT_EQ(why(pe32), "its optional header is neither PE32 nor PE32+");
    std::string endless = whole;
    const size_t name = whole.rfind("libstdc++-6.dll");
    std::memset(&endless[name], 'x', whole.size() - name);  // no terminating zero before the end
    EXPECT_EQ(why(endless), "a name it imports runs past its section");
    EXPECT_EQ(why(PeImage(Imports({{"a.dll", {std::string(4096, 'f')}}}))),
              "an imported name is longer than 4095 characters");
    std::string below = whole;
    Put<uint32_t>(below, 0x58 + 112 + 8, 0x10);  // the import directory below the first section
    EXPECT_EQ(why(below), "its import directory lies outside the file's sections");
    PeSpec noSections = Imports({{"a.dll", {"f"}}});
    noSections.sections = 0;
    EXPECT_EQ(why(PeImage(noSections)), "its import directory lies outside the file's sections");
    std::string atEnd = whole;
    const uint32_t sectionEnd = 0x1000 + static_cast<uint32_t>(whole.size() - 0x200);
    Put<uint32_t>(atEnd, 0x200 + 12, sectionEnd);  // the DLL's name just past the section's bytes,
    Put<uint32_t>(atEnd, 0x58 + 240 + 8, sectionEnd);  // which its virtual size goes beyond
    EXPECT_EQ(why(atEnd), "a name it imports lies outside the file's sections");
    host::PeFile pe;
    std::string reason;
    // A section whose raw size claims more than the file holds: the name that ends the file is
    // read to its last byte, a few bytes at a time.
    std::string claims = PeImage(Imports({{"libstdc++-6.dll", {"_ZdlPv"}}, {"a.dll", {"f"}}}));
    Put<uint32_t>(claims, 0x58 + 240 + 16, static_cast<uint32_t>(claims.size()));
    ASSERT_TRUE(host::ReadPeFile(dir.Write("claims.dll", claims), pe, &reason)) << reason;
    ASSERT_EQ(pe.imports.size(), 2u);
    EXPECT_EQ(pe.imports[1].dll, "a.dll");
    EXPECT_TRUE(host::ReadPeFile(dir.Write("long.dll", PeImage(Imports({{"a.dll", {std::string(4095, 'f')}}}))), pe,
                                 &reason))
        << reason;
    // Only an export directory in the header: the module imports nothing, whatever follows.
    std::string exportsOnly = whole;
    Put<uint32_t>(exportsOnly, 0x58 + 108, 1);
    EXPECT_TRUE(host::ReadPeFile(dir.Write("exports.dll", exportsOnly), pe, &reason)) << reason;
    EXPECT_TRUE(pe.imports.empty());
    EXPECT_FALSE(host::ReadPeFile(dir.Path("none.dll"), pe, &reason));
    EXPECT_EQ(reason, "it cannot be read as a file");
    EXPECT_FALSE(host::ReadPeFile(dir.Path(), pe, &reason));  // a folder
}

// The limits are exact, and the table of sections is read in any order; ordinals are read as such
// in both formats.
TEST(PluginAbi, LimitsAreExactAndTheSectionTableMayBeInAnyOrder) {
    TempDir dir;
    auto read = [&](const PeSpec& spec, host::PeFile& pe) {
        std::string reason;
        const bool ok = host::ReadPeFile(dir.Write("limits.dll", PeImage(spec)), pe, &reason);
        return ok ? std::string("read") : reason;
    };
    host::PeFile pe;
    PeSpec names = Imports({{"a.dll", {"*65536", "f"}}});
    EXPECT_EQ(read(names, pe), "read");
    EXPECT_EQ(pe.imports.at(0).names.size(), 65536u);
    names.imports[0].second = {"*65535", "f", "g"};
    names.imports.push_back({"b.dll", {"h"}});
    EXPECT_EQ(read(names, pe), "it imports more than 65536 functions");
    PeSpec dlls;
    dlls.imports.assign(4096, {"k.dll", {}});
    EXPECT_EQ(read(dlls, pe), "read");
    EXPECT_EQ(pe.imports.size(), 4096u);
    dlls.imports.push_back({"k.dll", {}});
    EXPECT_EQ(read(dlls, pe), "it imports from more than 4096 DLLs");
    EXPECT_TRUE(pe.imports.empty());  // nothing of a refused file
    // The budget of name bytes counts every terminating zero, the DLL's name's too: names that
    // fill it exactly are read, one character more is refused.
    const std::string full(4095, 'n');
    const size_t last = host::kMaxNameBytes - sizeof "a.dll" - 1023 * (full.size() + 1) - 1;
    for (size_t extra : {0, 1}) {
        PeSpec budget = Imports({{"a.dll", {"*1023", full, std::string(last + extra, 'm')}}});
        EXPECT_EQ(read(budget, pe), extra ? "the names it imports exceed 4 MiB" : "read") << extra;
    }

    for (bool wide : {true, false}) {
        PeSpec spec = Imports({{"kernel32.dll", {"Sleep", "#17", "GetLastError"}}});
        spec.wide = wide;
        spec.sections = 5;
        spec.importSectionLast = true;
        EXPECT_EQ(read(spec, pe), "read") << wide;
        EXPECT_EQ(pe.imports.at(0).names, (std::vector<std::string>{"Sleep", "#17", "GetLastError"})) << wide;
    }
}

// The three files a review built to exhaust the check: each is refused with its reason, within a
// small fixed memory (counted allocations) and reading little of it.
TEST(PluginAbi, HostileFilesCostLittle) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
        uint64_t maxRead;
    };
    PeSpec oneLongName;  // a million entries, all at one name of 4095 characters
    oneLongName.machine = kMachineX86;
    oneLongName.wide = false;
    oneLongName.imports = {{"a.dll", {"*1000000", std::string(4095, 'n')}}};
    PeSpec manySections;  // 65,535 sections and a million names
    manySections.sections = 65535;
    manySections.imports = {{"a.dll", {"*1000000", "f"}}};
    std::vector<Case> cases = {
        {"long.dll", PeImage(oneLongName), "the names it imports exceed 4 MiB", 8u << 20},
        {"sections.dll", PeImage(manySections), "it imports more than 65536 functions", 8u << 20},
    };
    EXPECT_GT(cases[0].bytes.size(), 4000000u);
    EXPECT_GT(cases[1].bytes.size(), 6500000u);
    for (const Case& c : cases) {
        const std::string file = dir.Write(c.name, c.bytes);
        host::PeFile pe;
        host::PeReadCounts counts;
        std::string reason;
        counting::Reset(0);
        EXPECT_FALSE(host::ReadPeFile(file, pe, &reason, &counts));
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_LE(counts.bytesRead, c.maxRead) << c.name;
        // Each name placed by halving the section table: about 17 steps for 65,535 sections.
        EXPECT_LE(counts.sectionSteps, (host::kMaxImportedNames + 16) * 17) << c.name;
        if (counting::Available()) {
            EXPECT_LT(counting::PeakGrowth(), size_t{8} << 20) << c.name;
        }
        EXPECT_EQ(PluginAbiProblem(file, WindowsAbi::Microsoft, kMachineX64),
                  std::string(c.name) + " cannot be checked: " + c.reason);
    }

    // A sparse file of 1 GiB and a byte, with no header: refused after its first bytes.
    const std::string sparse = dir.Path("sparse.dll");
    {
        std::ofstream(sparse, std::ios::binary).put('\0');
        std::filesystem::resize_file(sparse, (uint64_t{1} << 30) + 1);
    }
    host::PeFile pe;
    host::PeReadCounts counts;
    std::string reason;
    counting::Reset(0);
    EXPECT_FALSE(host::ReadPeFile(sparse, pe, &reason, &counts));
    EXPECT_EQ(reason, "it is no Windows module (it does not start with a DOS header)");
    EXPECT_LE(counts.bytesRead, 64u);
    if (counting::Available()) {
        EXPECT_LT(counting::PeakGrowth(), size_t{64} << 10);
    }
}

// What the loader loads is what was checked: a bare name resolves as the loader resolves it.
TEST(PluginAbi, TheFileCheckedIsTheFileLoaded) {
    const std::string module = host::DailyActivityModuleFile();
    const std::string path = platform::LoaderPath(module.c_str());
    EXPECT_EQ(path, platform::ProgramDirectory() + module);
    EXPECT_EQ(platform::LoaderPath(""), "");
#ifdef _WIN32
    // ".dll" is added to a name without one, as LoadLibraryA does; a file the loader cannot
    // find gives no path.
    const std::string bare = module.substr(0, module.size() - 4);
    EXPECT_EQ(platform::LoaderPath(bare.c_str()), path);
    EXPECT_EQ(platform::LoaderPath("NoSuchModuleAnywhere.dll"), "");
    // This build's own modules pass its host's check.
    EXPECT_EQ(PluginAbiProblem(path, host::kHostAbi, host::kHostMachine), "");
#else
    EXPECT_EQ(platform::LoaderPath("libNoSuchModule.so"), "libNoSuchModule.so");
#endif
    host::PluginModule loaded(module);
    EXPECT_TRUE(loaded.IsLoaded()) << loaded.Error();
}

}  // namespace
