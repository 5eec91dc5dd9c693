# Cross-building for Windows in Microsoft's C++ ABI, the game client's, the way Visual Studio
# builds with its ClangCL toolset: CMake's MSVC front end driving Debian's clang-cl 16, lld-link,
# llvm-lib, llvm-rc and llvm-mt, with CMake's own rules for them. Included by the file of a
# processor (clang-cl-x86.cmake, clang-cl-x86_64.cmake), which sets QRN_MSVC_TARGET and
# CMAKE_SYSTEM_PROCESSOR.
#
# The system a Visual Studio developer prompt would give (its INCLUDE and LIB) is the runtime
# folder QRN_MSVC_SYSROOT, which scripts/windows.sh makes (an SDK carries one beside this file),
# over Wine's C and Windows headers: Microsoft's standard library's headers (stl/), stand-ins for
# Microsoft's runtime headers and corrections to Wine's (include/), and lib/ with the libraries
# under Microsoft's names: msvcrt.lib (what Microsoft's static runtime gives every module, from
# platform/msvc/runtime, and the compiler's helpers), vcruntime.lib, ucrt.lib, msvcprt.lib (the
# standard library's static parts and its DLLs' imports) and the system DLLs' import libraries.
# The objects name the libraries they need (/MD, the standard library's headers), as with
# Microsoft's compiler: nothing is listed here.
if(NOT QRN_MSVC_TARGET)
  message(FATAL_ERROR "clang-cl.cmake is shared by the processors' toolchain files: use "
                      "clang-cl-x86.cmake (32-bit x86, the game client's process) or clang-cl-x86_64.cmake (x86-64) "
                      "as CMAKE_TOOLCHAIN_FILE")
endif()
set(CMAKE_SYSTEM_NAME Windows)

if(NOT QRN_MSVC_SYSROOT)
  if(DEFINED ENV{QRN_MSVC_SYSROOT})
    set(QRN_MSVC_SYSROOT "$ENV{QRN_MSVC_SYSROOT}")
  elseif(EXISTS "${CMAKE_CURRENT_LIST_DIR}/msvc-sysroot/include/vcruntime/vcruntime.h")
    set(QRN_MSVC_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/msvc-sysroot")
  endif()
endif()
set(QRN_MSVC_SYSROOT "${QRN_MSVC_SYSROOT}" CACHE PATH "Headers and libraries for Windows in Microsoft's ABI")
if(NOT EXISTS "${QRN_MSVC_SYSROOT}/include/vcruntime/vcruntime.h" OR NOT EXISTS "${QRN_MSVC_SYSROOT}/stl/inc/yvals_core.h")
  message(FATAL_ERROR "QRN_MSVC_SYSROOT (${QRN_MSVC_SYSROOT}) is no Microsoft-ABI runtime folder: run scripts/windows.sh msvc")
endif()
# Other folders of Windows builds of dependencies to search (find_package, pkg-config).
set(QRN_WINDOWS_DEPS "$ENV{QRN_WINDOWS_DEPS}" CACHE PATH "Windows builds of the dependencies")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QRN_MSVC_SYSROOT QRN_WINDOWS_DEPS)

set(CMAKE_C_COMPILER clang-cl-16)
set(CMAKE_CXX_COMPILER clang-cl-16)
set(CMAKE_ASM_COMPILER clang-cl-16)
set(CMAKE_C_COMPILER_TARGET ${QRN_MSVC_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${QRN_MSVC_TARGET})
set(CMAKE_ASM_COMPILER_TARGET ${QRN_MSVC_TARGET})
set(CMAKE_LINKER lld-link-16 CACHE FILEPATH "")
set(CMAKE_AR llvm-lib-16 CACHE FILEPATH "")
set(CMAKE_RC_COMPILER llvm-rc-16 CACHE FILEPATH "")
set(CMAKE_MT llvm-mt-16 CACHE FILEPATH "")

# The system's headers, after the compiler's own: Microsoft's standard library, the stand-ins
# for Microsoft's runtime headers and the corrections to Wine's C headers, then Wine's.
set(qrn_msvc_wine_include /usr/include/wine/wine)
if(NOT EXISTS "${qrn_msvc_wine_include}/msvcrt/corecrt.h")
  message(FATAL_ERROR "Wine's C runtime headers were not found (Debian package libwine-dev)")
endif()
set(qrn_msvc_flags "${QRN_MSVC_ARCH_FLAGS}")
foreach(dir "${QRN_MSVC_SYSROOT}/stl/inc" "${QRN_MSVC_SYSROOT}/include/vcruntime" "${QRN_MSVC_SYSROOT}/include/crt"
            "${qrn_msvc_wine_include}/msvcrt" "${qrn_msvc_wine_include}/windows")
  string(APPEND qrn_msvc_flags " /imsvc \"${dir}\"")
endforeach()
# No path of this machine in what is built: the system's folders are named by what they are.
execute_process(COMMAND clang-cl-16 /clang:-print-resource-dir OUTPUT_VARIABLE qrn_msvc_clang_dir
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE qrn_msvc_clang_found)
if(NOT qrn_msvc_clang_found EQUAL 0)
  message(FATAL_ERROR "clang-cl-16 was not found (Debian package clang-tools-16)")
endif()
foreach(map "${QRN_MSVC_SYSROOT}=msvc-sysroot" "${qrn_msvc_wine_include}=wine" "${qrn_msvc_clang_dir}=clang")
  string(APPEND qrn_msvc_flags " /clang:-ffile-prefix-map=${map}")
endforeach()
if(QRN_WINDOWS_DEPS)
  string(APPEND qrn_msvc_flags " /clang:-ffile-prefix-map=${QRN_WINDOWS_DEPS}=deps")
endif()
set(CMAKE_C_FLAGS_INIT "${qrn_msvc_flags}")
set(CMAKE_CXX_FLAGS_INIT "${qrn_msvc_flags}")
set(CMAKE_ASM_FLAGS_INIT "${qrn_msvc_flags}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "/libpath:\"${QRN_MSVC_SYSROOT}/lib\"")
endforeach()

# The release runtime in every configuration: see clang-cl-rules.cmake.
set(CMAKE_MSVC_RUNTIME_LIBRARY MultiThreadedDLL)
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/clang-cl-rules.cmake)

set(CMAKE_FIND_ROOT_PATH "${QRN_MSVC_SYSROOT}" ${QRN_WINDOWS_DEPS})
include(${CMAKE_CURRENT_LIST_DIR}/windows-find.cmake)
