// The process memory counters with private bytes, which Wine's psapi.h leaves out (Windows has
// had them since XP SP2).
#pragma once
#include_next <psapi.h>

#ifndef _PROCESS_MEMORY_COUNTERS_EX_DEFINED
#define _PROCESS_MEMORY_COUNTERS_EX_DEFINED
typedef struct _PROCESS_MEMORY_COUNTERS_EX {
    DWORD cb;
    DWORD PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;
    SIZE_T QuotaPeakPagedPoolUsage;
    SIZE_T QuotaPagedPoolUsage;
    SIZE_T QuotaPeakNonPagedPoolUsage;
    SIZE_T QuotaNonPagedPoolUsage;
    SIZE_T PagefileUsage;
    SIZE_T PeakPagefileUsage;
    SIZE_T PrivateUsage;
} PROCESS_MEMORY_COUNTERS_EX, *PPROCESS_MEMORY_COUNTERS_EX;
#endif
