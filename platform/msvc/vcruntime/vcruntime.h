// What Microsoft's runtime headers agree on before anything else, and what Microsoft's standard
// library expects of them: the language level, packing, import attributes of the runtime DLLs
// and calling conventions. Written for clang in Microsoft's mode over Wine's C headers.
#pragma once

#include <corecrt.h>

#ifndef _HAS_EXCEPTIONS
#define _HAS_EXCEPTIONS 1
#endif

#define _VCRT_COMPILER_PREPROCESSOR 1
#ifndef _CRT_PACKING
#define _CRT_PACKING 8
#endif

// The language level the standard library compiles for.
#ifdef _MSVC_LANG
#define _STL_LANG _MSVC_LANG
#else
#define _STL_LANG __cplusplus
#endif
#ifndef _HAS_CXX17
#if defined(__cplusplus) && _STL_LANG > 201402L
#define _HAS_CXX17 1
#else
#define _HAS_CXX17 0
#endif
#endif
#ifndef _HAS_CXX20
#if defined(__cplusplus) && _HAS_CXX17 && _STL_LANG > 201703L
#define _HAS_CXX20 1
#else
#define _HAS_CXX20 0
#endif
#endif
#ifndef _HAS_CXX23
#if defined(__cplusplus) && _HAS_CXX20 && _STL_LANG > 202002L
#define _HAS_CXX23 1
#else
#define _HAS_CXX23 0
#endif
#endif
#ifndef _HAS_NODISCARD
#define _HAS_NODISCARD 1
#endif
#if _HAS_NODISCARD && defined(__cplusplus)
#define _NODISCARD [[nodiscard]]
#else
#define _NODISCARD
#endif

// Import attributes of the runtime DLLs: vcruntime140.dll, msvcp140.dll and its satellites
// (msvcp140_1.dll, msvcp140_2.dll, msvcp140_codecvt_ids.dll).
#ifndef _VCRTIMP
#define _VCRTIMP __declspec(dllimport)
#endif
#ifndef _CRTIMP2
#define _CRTIMP2 __declspec(dllimport)
#endif
#ifndef _MRTIMP2
#define _MRTIMP2 __declspec(dllimport)
#endif
#ifndef _CRT_SATELLITE_1
#define _CRT_SATELLITE_1 __declspec(dllimport)
#endif
#ifndef _CRT_SATELLITE_2
#define _CRT_SATELLITE_2 __declspec(dllimport)
#endif
#ifndef _CRT_SATELLITE_CODECVT_IDS
#define _CRT_SATELLITE_CODECVT_IDS __declspec(dllimport)
#endif
#define _CRT_SATELLITE_CODECVT_IDS_NOIMPORT

// No managed code: every convention is the native one.
#define __CLR_OR_THIS_CALL
#define __CLRCALL_OR_CDECL __cdecl
#define __CLRCALL_PURE_OR_CDECL __cdecl
#define __CLRCALL_PURE_OR_STDCALL __stdcall
#define __CRTDECL __cdecl
#define _PGLOBAL

#define _CRT_STRINGIZE_(x) #x
#define _CRT_STRINGIZE(x) _CRT_STRINGIZE_(x)
#define _CRT_WIDE_(s) L##s
#define _CRT_WIDE(s) _CRT_WIDE_(s)
#define _CRT_CONCATENATE_(a, b) a##b
#define _CRT_CONCATENATE(a, b) _CRT_CONCATENATE_(a, b)
#define _CRT_APPEND(a, b) _CRT_CONCATENATE(a, b)

#ifndef _CRT_BEGIN_C_HEADER
#ifdef __cplusplus
#define _CRT_BEGIN_C_HEADER __pragma(pack(push, _CRT_PACKING)) extern "C" {
#define _CRT_END_C_HEADER } __pragma(pack(pop))
#else
#define _CRT_BEGIN_C_HEADER __pragma(pack(push, _CRT_PACKING))
#define _CRT_END_C_HEADER __pragma(pack(pop))
#endif
#endif

#define _CRT_GUARDOVERFLOW
#define _VCRT_ALIGN(x) __declspec(align(x))
#define _VCRT_NOALIAS __declspec(noalias)
#define _VCRT_RESTRICT __declspec(restrict)
#define _VCRT_ALLOCATOR __declspec(allocator)
#ifndef _CRT_INSECURE_DEPRECATE
#define _CRT_INSECURE_DEPRECATE(replacement)
#endif
#ifndef _CRT_DEPRECATE_TEXT
#define _CRT_DEPRECATE_TEXT(text)
#endif

// The standard library's vectorised algorithms (std::find, std::reverse, std::min_element... on
// plain types) live in a file that mixes AVX2 code with its fallbacks: clang compiles it only
// with AVX2 enabled for the whole file, and then the fallbacks may use AVX too and fault on a
// processor without it. The algorithms' plain loops are used instead, in every module.
#ifndef _USE_STD_VECTOR_ALGORITHMS
#define _USE_STD_VECTOR_ALGORITHMS 0
#endif
