/* A 32-bit module's load configuration: the loader reads from it the table of the module's
   exception handlers, which the linker makes (/safeseh), and accepts no other handler on the
   module's stack frames. Only on x86: x86-64 unwinds by tables of its own. C, so that the
   addresses are constants the linker relocates. */
#if defined(_M_IX86)
#include <windows.h>

extern PVOID __safe_se_handler_table[];
extern BYTE __safe_se_handler_count;
extern UINT_PTR __security_cookie;

const IMAGE_LOAD_CONFIG_DIRECTORY32 _load_config_used = {
    /* the size up to the handler table's count, as the loaders of every Windows read it */
    .Size = FIELD_OFFSET(IMAGE_LOAD_CONFIG_DIRECTORY32, SEHandlerCount) + sizeof(DWORD),
    .SecurityCookie = (DWORD)&__security_cookie,
    .SEHandlerTable = (DWORD)__safe_se_handler_table,
    .SEHandlerCount = (DWORD)&__safe_se_handler_count,
};
#endif
