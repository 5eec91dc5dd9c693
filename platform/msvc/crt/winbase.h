// Wine's winbase.h declares FILE_DISPOSITION_INFO's member before it maps DeleteFile to its A or
// W form, unlike the other declarations that use the name: the mapping is made first. It also
// lacks a flag of CreateSymbolicLink and two structures of file information by handle that
// Windows 10 knows (the standard library's file system operations use them), and the declaration of Windows 11's
// GetTempPath2W, which they look up at run time; and GetProcessHandleCount (kernel32.dll).
#pragma once
#ifndef DeleteFile
#define DeleteFile WINELIB_NAME_AW(DeleteFile)
#endif
#include_next <winbase.h>
#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

#ifndef FILE_DISPOSITION_FLAG_DELETE
typedef struct _FILE_ID_INFO {
    ULONGLONG VolumeSerialNumber;
    struct {
        BYTE Identifier[16];
    } FileId;
} FILE_ID_INFO, *PFILE_ID_INFO;
typedef struct _FILE_DISPOSITION_INFO_EX {
    DWORD Flags;
} FILE_DISPOSITION_INFO_EX, *PFILE_DISPOSITION_INFO_EX;
#define FILE_DISPOSITION_FLAG_DO_NOT_DELETE 0x00000000
#define FILE_DISPOSITION_FLAG_DELETE 0x00000001
#define FILE_DISPOSITION_FLAG_POSIX_SEMANTICS 0x00000002
#define FILE_DISPOSITION_FLAG_FORCE_IMAGE_SECTION_CHECK 0x00000004
#define FILE_DISPOSITION_FLAG_ON_CLOSE 0x00000008
#define FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE 0x00000010
#endif

#ifdef __cplusplus
extern "C" {
#endif
DWORD WINAPI GetTempPath2W(DWORD size, LPWSTR buffer);
BOOL WINAPI GetProcessHandleCount(HANDLE process, PDWORD count);
#ifdef __cplusplus
}
#endif
