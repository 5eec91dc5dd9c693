// The C runtime's code page of the current locale, an export Wine's locale.h does not declare.
#pragma once
#include_next <locale.h>

#ifdef __cplusplus
extern "C" {
#endif
_ACRTIMP unsigned int __cdecl ___lc_codepage_func(void);
#ifdef __cplusplus
}
#endif
