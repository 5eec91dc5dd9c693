# 32-bit Windows (x86), the game client's own process, in Microsoft's C++ ABI: see
# clang-msvc.cmake. Modules are linked with a table of their exception handlers (/safeseh).
# Floating point in SSE2, as Microsoft's compiler does by default (/arch:SSE2).
set(CMAKE_SYSTEM_PROCESSOR X86)
set(QRN_MSVC_TARGET i686-pc-windows-msvc)
set(QRN_MSVC_ARCH_FLAGS "-msse2")
include(${CMAKE_CURRENT_LIST_DIR}/clang-msvc.cmake)
