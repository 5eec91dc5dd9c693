// The stack guard's cookie (for code built with stack checks) and the marker that a module
// uses floating point.
#include <windows.h>

#include "Runtime.h"

namespace {
// The cookie a module starts with, as Microsoft's: a new one is drawn before any code runs.
#if defined(_M_IX86)
constexpr uintptr_t kDefaultCookie = 0xBB40E64Eu;
#else
constexpr uintptr_t kDefaultCookie = 0x00002B992DDFA232ull;
#endif
}  // namespace

extern "C" {

int _fltused = 0x9875;

uintptr_t __security_cookie = kDefaultCookie;
uintptr_t __security_cookie_complement = ~kDefaultCookie;

void __cdecl __security_init_cookie() {
    if (__security_cookie != kDefaultCookie) return;
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    uint64_t bits = (static_cast<uint64_t>(now.dwHighDateTime) << 32) ^ now.dwLowDateTime;
    bits ^= static_cast<uint64_t>(GetCurrentThreadId()) << 16;
    bits ^= static_cast<uint64_t>(GetCurrentProcessId()) << 32;
    bits ^= static_cast<uint64_t>(counter.QuadPart) << 24 ^ static_cast<uint64_t>(counter.QuadPart);
    bits ^= reinterpret_cast<uintptr_t>(&bits);
#if defined(_M_IX86)
    uintptr_t cookie = static_cast<uintptr_t>(bits ^ (bits >> 32));
#else
    uintptr_t cookie = static_cast<uintptr_t>(bits & 0x0000FFFFFFFFFFFFull);  // as Microsoft's: the top bits clear
#endif
    if (cookie == kDefaultCookie || cookie == 0) ++cookie;
    __security_cookie = cookie;
    __security_cookie_complement = ~cookie;
}

// __fastcall on x86 (the cookie in ecx), as the compiler calls it.
#if defined(_M_IX86)
void __fastcall __security_check_cookie(uintptr_t cookie) {
#else
void __cdecl __security_check_cookie(uintptr_t cookie) {
#endif
    if (cookie != __security_cookie) __fastfail(2);  // FAST_FAIL_STACK_COOKIE_CHECK_FAILURE
}

}  // extern "C"
