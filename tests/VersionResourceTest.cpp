// The version resource of every DLL and program a client ships, read as a patcher and a crash
// report read it: through Windows' version API, from the files beside this program.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace {

// Each char becomes one wchar_t unchanged, which matches the ASCII names passed here.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The value of a StringFileInfo entry, "" when the file has none.
std::string Entry(const std::vector<char>& info, const char* name) {
    void* value = nullptr;
    UINT length = 0;
    // Only the one fixed language and code-page block is queried, so an entry stored under another
    // block reads as "".
    const std::wstring path = L"\\StringFileInfo\\040904B0\\" + Wide(name);
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return "";
    const wchar_t* text = static_cast<const wchar_t*>(value);
    std::string narrow;
    // The length counts wide characters and may include the terminator, so the loop stops at
    // whichever comes first. Each character is narrowed by truncation.
    for (UINT i = 0; i < length && text[i] != L'\0'; ++i) narrow += static_cast<char>(text[i]);
    return narrow;
}

TEST(VersionResource, EveryShippedFileCarriesTheProjectsVersion) {
    struct Row {
        const char* file;
        const char* description;
    };
    const Row rows[] = {
        {"QRN_DailyActivity.dll", "Daily activity module of the game client"},
        {"ZorCore.dll", "Core library of the game client's host (stand-in)"},
        {"Rennak.dll", "Resource pack module of the game client (stand-in)"},
        {"qrn_host.exe", "Demo host of the daily activity module: plays a day or a session"},
        {"qrn_chaos.exe", "Random sessions of the daily activity module against a faulty server"},
        {"qrn_soak.exe", "Soak of the daily activity module: memory and handles over events and cycles"},
        {"dacheck.exe", "Daily activity configuration checker"},
        {"xmlx.exe", "Scrambled XML (XMLX) converter"},
    };
    const std::string version = ZOR_PROJECT_VERSION;  // project(VERSION), major.minor.patch
    unsigned major = 0, minor = 0, patch = 0;
    // The version must parse as three unsigned numbers. For example, "1.4.2" gives major 1, minor
    // 4 and patch 2.
    ASSERT_EQ(sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << version;
    // The shipped files are looked up beside this test program.
    const std::string bin = platform::ProgramDirectory();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::wstring file = Wide(bin + row.file);
        DWORD ignored = 0;
        // A size of 0 means the file has no version resource or could not be read.
        const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
        ASSERT_NE(size, 0u) << "no version resource";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, info.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The path "\\" selects the root block, which holds the VS_FIXEDFILEINFO.
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // MAKELONG puts its first argument in the low word. For 1.4.2 the MS value is 0x00010004
        // and the LS value is 0x00020000, so the fourth field is always 0.
        EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
        EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, patch));
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
        const std::string name = row.file;
        // A name ending in ".dll" must be typed VFT_DLL; any other name must be VFT_APP.
        const bool dll = name.substr(name.size() - 4) == ".dll";
        EXPECT_EQ(fixed->dwFileType, dll ? DWORD{VFT_DLL} : DWORD{VFT_APP});

        EXPECT_EQ(Entry(info, "FileVersion"), version);
        EXPECT_EQ(Entry(info, "ProductVersion"), version);
        EXPECT_EQ(Entry(info, "ProductName"), "QRN Daily Activity");
        EXPECT_EQ(Entry(info, "FileDescription"), row.description);
        EXPECT_EQ(Entry(info, "OriginalFilename"), name);
        // InternalName is the file name without its four-character extension, so "ZorCore.dll"
        // gives "ZorCore".
        EXPECT_EQ(Entry(info, "InternalName"), name.substr(0, name.size() - 4));
    }
}

}  // namespace
