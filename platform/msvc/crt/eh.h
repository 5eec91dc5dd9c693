// Wine's eh.h declares terminate, set_terminate and unexpected with C++ linkage; the C runtime
// exports them under their C names, as Microsoft's eh.h declares them. Also the getters Wine
// leaves out.
#pragma once
#ifdef __cplusplus
extern "C" {
#endif
#include_next <eh.h>
_ACRTIMP terminate_handler __cdecl _get_terminate(void);
_ACRTIMP unexpected_handler __cdecl _get_unexpected(void);
#ifdef __cplusplus
}
#endif
