// Wine's wchar.h makes mbstate_t an int; Microsoft's C runtime has an 8-byte _Mbstatet, which
// the standard library's types hold and the names msvcp140.dll exports contain (codecvt's
// members take _Mbstatet&). Wine's declarations of the functions that take it are renamed away
// and declared here with Microsoft's type. Also the declarations Wine's wchar.h leaves out, and
// the inline functions Microsoft's gives (fwide, mbsinit, the v*wscanf family).
#pragma once
#include <corecrt.h>

#define mbstate_t __qrn_wine_mbstate_t
#define mbrlen __qrn_wine_mbrlen
#define mbrtowc __qrn_wine_mbrtowc
#define mbsrtowcs __qrn_wine_mbsrtowcs
#define wcrtomb __qrn_wine_wcrtomb
#define wcsrtombs __qrn_wine_wcsrtombs
#include_next <wchar.h>
#undef mbstate_t
#undef mbrlen
#undef mbrtowc
#undef mbsrtowcs
#undef wcrtomb
#undef wcsrtombs

#ifdef __cplusplus
extern "C" {
#endif
typedef _Mbstatet mbstate_t;
_ACRTIMP size_t __cdecl mbrlen(const char* text, size_t size, mbstate_t* state);
_ACRTIMP size_t __cdecl mbrtowc(wchar_t* out, const char* text, size_t size, mbstate_t* state);
_ACRTIMP size_t __cdecl mbsrtowcs(wchar_t* out, const char** text, size_t size, mbstate_t* state);
_ACRTIMP size_t __cdecl wcrtomb(char* out, wchar_t c, mbstate_t* state);
_ACRTIMP size_t __cdecl wcsrtombs(char* out, const wchar_t** text, size_t size, mbstate_t* state);
_ACRTIMP errno_t __cdecl wcrtomb_s(size_t* written, char* out, size_t size, wchar_t c, mbstate_t* state);
_ACRTIMP long double __cdecl wcstold(const wchar_t* text, wchar_t** end);

// A state is initial when it holds no partial character.
static __inline int __cdecl mbsinit(const mbstate_t* state) { return state == NULL || state->_Wchar == 0; }
// Streams of the C runtime have no orientation: the mode asked is answered.
static __inline int __cdecl fwide(FILE* file, int mode) {
    (void)file;
    return mode;
}
static __inline int __cdecl vfwscanf(FILE* file, const wchar_t* format, va_list args) {
    return __stdio_common_vfwscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, file, format, NULL, args);
}
static __inline int __cdecl vswscanf(const wchar_t* text, const wchar_t* format, va_list args) {
    return __stdio_common_vswscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, text, (size_t)-1, format, NULL, args);
}
static __inline int __cdecl vwscanf(const wchar_t* format, va_list args) { return vfwscanf(stdin, format, args); }
#ifdef __cplusplus
}
#endif
