// The Windows SDK's version helpers, which Wine's headers lack (Google Benchmark asks whether it
// runs on Windows XP or later): the version compared as the SDK's header compares it.
#pragma once
#include <windows.h>

static __inline BOOL IsWindowsVersionOrGreater(WORD major, WORD minor, WORD servicePack) {
    OSVERSIONINFOEXW info = {sizeof(info), major, minor, 0, 0, {0}, servicePack, 0, 0, 0, 0};
    const DWORDLONG mask = VerSetConditionMask(
        VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), VER_MINORVERSION,
                            VER_GREATER_EQUAL),
        VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask);
}
static __inline BOOL IsWindowsXPOrGreater(void) { return IsWindowsVersionOrGreater(5, 1, 0); }
static __inline BOOL IsWindows7OrGreater(void) { return IsWindowsVersionOrGreater(6, 1, 0); }
static __inline BOOL IsWindows8OrGreater(void) { return IsWindowsVersionOrGreater(6, 2, 0); }
