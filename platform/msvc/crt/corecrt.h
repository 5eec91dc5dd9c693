// Microsoft's universal C runtime makes time_t 64-bit on 32-bit x86 too; Wine's corecrt.h makes
// it 32-bit there (it defines _USE_32BIT_TIME_T). Here time_t is 64-bit on every processor, so
// that time.h, sys/stat.h and io.h pick the 64-bit functions and structures: a module built
// with the 32-bit ones would disagree with every other about time_t and struct stat.
#pragma once
#if !defined(_WIN64) && !defined(_TIME_T_DEFINED)
#define _TIME_T_DEFINED
typedef __int64 time_t;
#endif
#include_next <corecrt.h>
#if !defined(_WIN64)
#undef _USE_32BIT_TIME_T
#endif
