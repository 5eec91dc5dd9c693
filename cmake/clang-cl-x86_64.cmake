# 64-bit Windows (x86-64) in Microsoft's C++ ABI: see clang-cl.cmake.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(QRN_MSVC_TARGET x86_64-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl.cmake)
