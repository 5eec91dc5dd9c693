// What a plugin built against libc++ instead of Microsoft's standard library looks like to a
// host: the core library's WriteLog(const std::string&) imported under the name libc++'s string
// gets (std::__1). Built in the Microsoft-ABI builds for scripts/windows.sh, whose hosts must
// refuse it before it runs; it is never loaded. It also includes <windows.h> before the standard
// library's headers, as a plugin may: windows.h's inline macro must not trip their keyword check.
#include <windows.h>

#include <string>

#define LIBCXX_WRITE_LOG "?WriteLog@zor@@YAXABV?$basic_string@DU?$char_traits@D@__1@std@@V?$allocator@D@23@@__1@std@@@Z"

extern "C" __declspec(dllimport) void LibcxxWriteLog(const void* text) __asm__(LIBCXX_WRITE_LOG);

extern "C" __declspec(dllexport) bool InitPlugin() {
    const std::string text = "never written";
    LibcxxWriteLog(text.c_str());
    return false;
}
