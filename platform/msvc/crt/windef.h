// Wine's windef.h defines inline as __inline for Microsoft's compiler. In C++ inline is a
// keyword, and Microsoft's standard library refuses a keyword made a macro (its keyword check
// fails in any header included after windows.h): the macro is dropped in C++.
#pragma once
#include_next <windef.h>
#if defined(__cplusplus) && defined(inline)
#undef inline
#endif
