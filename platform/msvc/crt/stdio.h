// What Microsoft's stdio.h has and Wine's lacks: the v*scanf functions of C99 (inline over the
// C runtime's common scanf, as Microsoft's are), _get_stream_buffer_pointers (an export of the C
// runtime that the standard library's file buffers use), and the array forms of the bounded
// printf functions in C++ (the size comes from the array).
#pragma once
#include_next <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif
static __inline int __cdecl vfscanf(FILE* file, const char* format, va_list args) {
    return __stdio_common_vfscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, file, format, NULL, args);
}
static __inline int __cdecl vsscanf(const char* text, const char* format, va_list args) {
    return __stdio_common_vsscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, text, (size_t)-1, format, NULL, args);
}
static __inline int __cdecl vscanf(const char* format, va_list args) { return vfscanf(stdin, format, args); }
_ACRTIMP errno_t __cdecl _get_stream_buffer_pointers(FILE* file, char*** base, char*** next, int** count);
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C++" {
template <size_t N>
inline int __cdecl _snprintf_s(char (&buffer)[N], size_t count, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = _vsnprintf_s(buffer, N, count, format, args);
    va_end(args);
    return result;
}
template <size_t N>
inline int __cdecl sprintf_s(char (&buffer)[N], const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = vsprintf_s(buffer, N, format, args);
    va_end(args);
    return result;
}
template <size_t N>
inline int __cdecl _vsnprintf_s(char (&buffer)[N], size_t count, const char* format, va_list args) {
    return _vsnprintf_s(buffer, N, count, format, args);
}
template <size_t N>
inline int __cdecl vsprintf_s(char (&buffer)[N], const char* format, va_list args) {
    return vsprintf_s(buffer, N, format, args);
}
}
#endif
