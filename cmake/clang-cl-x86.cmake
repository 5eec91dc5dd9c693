# 32-bit Windows (x86), the game client's own process, in Microsoft's C++ ABI: see
# clang-cl.cmake. Floating point in SSE2, as Microsoft's compiler does by default (/arch:SSE2);
# lld-link gives every module its table of exception handlers (/safeseh).
set(CMAKE_SYSTEM_PROCESSOR X86)
set(QRN_MSVC_TARGET i686-pc-windows-msvc)
set(QRN_MSVC_ARCH_FLAGS "/arch:SSE2")
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl.cmake)
