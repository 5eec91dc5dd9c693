// Wine's winnt.h defines some interlocked operations as inline functions under the names of the
// compiler's built-ins (_InterlockedCompareExchange128 on x86-64; on 32-bit x86 the 64-bit and
// pointer ones); their definitions are renamed away so that the names reach the built-ins.
// WCHAR is wchar_t, as in corecrt.h.
#pragma once
#ifndef WINE_UNICODE_NATIVE
#define WINE_UNICODE_NATIVE
#endif
#define _InterlockedCompareExchange128 __qrn_wine_InterlockedCompareExchange128
#if !defined(_WIN64)
#define _InterlockedAnd64 __qrn_wine_InterlockedAnd64
#define _InterlockedCompareExchangePointer __qrn_wine_InterlockedCompareExchangePointer
#define _InterlockedExchangeAdd64 __qrn_wine_InterlockedExchangeAdd64
#define _InterlockedExchangePointer __qrn_wine_InterlockedExchangePointer
#define _InterlockedIncrement64 __qrn_wine_InterlockedIncrement64
#define _InterlockedDecrement64 __qrn_wine_InterlockedDecrement64
#define _InterlockedOr64 __qrn_wine_InterlockedOr64
#define _InterlockedXor64 __qrn_wine_InterlockedXor64
#endif
#include_next <winnt.h>
#undef _InterlockedCompareExchange128
#if !defined(_WIN64)
#undef _InterlockedAnd64
#undef _InterlockedCompareExchangePointer
#undef _InterlockedExchangeAdd64
#undef _InterlockedExchangePointer
#undef _InterlockedIncrement64
#undef _InterlockedDecrement64
#undef _InterlockedOr64
#undef _InterlockedXor64
#endif

// A Windows export (kernel32.dll) that Wine's headers do not declare.
#ifdef __cplusplus
extern "C" {
#endif
NTSYSAPI WORD NTAPI RtlCaptureStackBackTrace(DWORD skip, DWORD count, PVOID* frames, PDWORD hash);
#ifdef __cplusplus
}
#endif
