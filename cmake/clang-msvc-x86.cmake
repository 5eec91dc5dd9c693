# 32-bit Windows (x86), the game client's own process, in Microsoft's C++ ABI: see
# clang-msvc.cmake. Modules are linked with a table of their exception handlers (/safeseh).
set(CMAKE_SYSTEM_PROCESSOR X86)
set(QRN_MSVC_TARGET i686-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-msvc.cmake)
