// Corrections to Wine's corecrt.h:
// - Microsoft's universal C runtime makes time_t 64-bit on 32-bit x86 too; Wine's corecrt.h
//   makes it 32-bit there (it defines _USE_32BIT_TIME_T). Here time_t is 64-bit on every
//   processor, so that time.h, sys/stat.h and io.h pick the 64-bit functions and structures: a
//   module built with the 32-bit ones would disagree with every other about time_t and struct
//   stat.
// - _Mbstatet, the C runtime's 8-byte conversion state (see wchar.h), and the invalid parameter
//   report Microsoft's headers call.
// And what this system is, as the headers of Microsoft's own system need not be told: the C
// runtime is the universal one (ucrtbase.dll), and WCHAR is wchar_t, so that names with it are
// decorated as Microsoft's compiler decorates them.
#pragma once
#ifndef _UCRT
#define _UCRT
#endif
#ifndef WINE_UNICODE_NATIVE
#define WINE_UNICODE_NATIVE
#endif
#if !defined(_WIN64) && !defined(_TIME_T_DEFINED)
#define _TIME_T_DEFINED
typedef __int64 time_t;
#endif
#include_next <corecrt.h>
#if !defined(_WIN64)
#undef _USE_32BIT_TIME_T
#endif

#ifndef _MBSTATET_DEFINED
#define _MBSTATET_DEFINED
typedef struct _Mbstatet {
    unsigned long _Wchar;
    unsigned short _Byte;
    unsigned short _State;
} _Mbstatet;
#endif

#ifdef __cplusplus
extern "C" {
#endif
_ACRTIMP DECLSPEC_NORETURN void __cdecl _invalid_parameter_noinfo_noreturn(void);
#ifdef __cplusplus
}
#endif
#ifndef _CRT_SECURE_INVALID_PARAMETER
#define _CRT_SECURE_INVALID_PARAMETER(expr) _invalid_parameter_noinfo_noreturn()
#endif
