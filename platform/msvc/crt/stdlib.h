// Corrections to Wine's stdlib.h:
// - atexit is no export of the C runtime: each module has its own (platform/msvc/runtime), so it
//   is declared without Wine's import attribute;
// - on x86 Wine defines div and ldiv as macros over inline helpers (for compilers that return
//   8-byte structures in memory); clang for Windows returns them in registers as Microsoft's
//   compiler does, so the helpers are renamed away and the exports declared as they are;
// - declarations Wine leaves out, and at_quick_exit, which Microsoft's runtime gives each module
//   statically (a program's registration goes to the C runtime);
// - errno's values, which Microsoft's stdlib.h brings along and the standard library uses;
// - in C++, abs and div for long and long long, as Microsoft's stdlib.h overloads them (the
//   standard library's <cstdlib> adds only the floating-point ones).
#pragma once
#include <errno.h>
#define atexit __qrn_wine_atexit
#if defined(__i386__)
#define div __qrn_wine_div
#define ldiv __qrn_wine_ldiv
#endif
#include_next <stdlib.h>
#undef atexit
#if defined(__i386__)
#undef div
#undef ldiv
#endif

#ifdef __cplusplus
extern "C" {
#endif
int __cdecl atexit(void(__cdecl* function)(void));
#if defined(__i386__)
_ACRTIMP div_t __cdecl div(int numerator, int denominator);
_ACRTIMP ldiv_t __cdecl ldiv(long numerator, long denominator);
#endif
_ACRTIMP DECLSPEC_NORETURN void __cdecl quick_exit(int status);
_ACRTIMP int __cdecl _crt_at_quick_exit(void(__cdecl* function)(void));
static __inline int __cdecl at_quick_exit(void(__cdecl* function)(void)) { return _crt_at_quick_exit(function); }
_ACRTIMP unsigned int __cdecl _set_abort_behavior(unsigned int flags, unsigned int mask);
#ifndef MB_CUR_MAX
#define MB_CUR_MAX ___mb_cur_max_func()
#endif
_ACRTIMP double __cdecl _strtod_l(const char* text, char** end, _locale_t locale);
_ACRTIMP float __cdecl _strtof_l(const char* text, char** end, _locale_t locale);
_ACRTIMP int __cdecl ___mb_cur_max_l_func(_locale_t locale);
_ACRTIMP int* __cdecl __sys_nerr(void);
_ACRTIMP char** __cdecl __sys_errlist(void);
#ifndef _sys_nerr
#define _sys_nerr (*__sys_nerr())
#define _sys_errlist (__sys_errlist())
#endif
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C++" {
inline long __cdecl abs(long value) noexcept { return labs(value); }
inline long long __cdecl abs(long long value) noexcept { return llabs(value); }
inline ldiv_t __cdecl div(long numerator, long denominator) noexcept { return ldiv(numerator, denominator); }
inline lldiv_t __cdecl div(long long numerator, long long denominator) noexcept { return lldiv(numerator, denominator); }
}
#endif
