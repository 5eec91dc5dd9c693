# Cross-building for Windows in Microsoft's C++ ABI, the game client's, with Debian's clang 16
# and lld-link: the C runtime is the system's ucrtbase.dll (Wine's headers declare it), C++
# exceptions and type information come from vcruntime140.dll, the C++ standard library is
# Microsoft's (its headers; msvcp140.dll and its satellites; the few parts Microsoft links into
# each module), as the game client and its modules have it, and what Microsoft's static runtime
# gives every module (entry points, atexit, operator new, thread-locals...) is
# platform/msvc/runtime. Included by the file of a processor (clang-msvc-x86_64.cmake,
# clang-msvc-x86.cmake), which sets QRN_MSVC_TARGET and CMAKE_SYSTEM_PROCESSOR.
#
# QRN_MSVC_SYSROOT names the folder that scripts/windows.sh makes (stl/, include/ and lib/ for
# this target); an SDK carries one beside this file.
if(NOT QRN_MSVC_TARGET)
  message(FATAL_ERROR "clang-msvc.cmake is shared by the processors' toolchain files: use "
                      "clang-msvc-x86.cmake (32-bit x86, the game client's process) or clang-msvc-x86_64.cmake (x86-64) "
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

set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(CMAKE_ASM_COMPILER clang-16)
set(CMAKE_C_COMPILER_TARGET ${QRN_MSVC_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${QRN_MSVC_TARGET})
set(CMAKE_ASM_COMPILER_TARGET ${QRN_MSVC_TARGET})
set(CMAKE_AR llvm-ar-16 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-16 CACHE FILEPATH "")
set(CMAKE_RC_COMPILER llvm-rc-16 CACHE FILEPATH "")
set(CMAKE_MT llvm-mt-16 CACHE FILEPATH "")
set(CMAKE_LINKER lld-link-16 CACHE FILEPATH "")

# The include order: Microsoft's standard library (its C++ headers wrap the C runtime's), the
# stand-ins for Microsoft's runtime headers and the corrections to Wine's C headers, the
# compiler's own, then Wine's.
execute_process(COMMAND clang-16 -print-resource-dir OUTPUT_VARIABLE qrn_msvc_clang_dir OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE qrn_msvc_clang_found)
if(NOT qrn_msvc_clang_found EQUAL 0)
  message(FATAL_ERROR "clang-16 was not found (Debian package clang-16)")
endif()
set(qrn_msvc_wine_include /usr/include/wine/wine)
if(NOT EXISTS "${qrn_msvc_wine_include}/msvcrt/corecrt.h")
  message(FATAL_ERROR "Wine's C runtime headers were not found (Debian package libwine-dev)")
endif()
set(qrn_msvc_includes
    "${QRN_MSVC_SYSROOT}/stl/inc" "${QRN_MSVC_SYSROOT}/include/vcruntime" "${QRN_MSVC_SYSROOT}/include/crt"
    "${qrn_msvc_clang_dir}/include" "${qrn_msvc_wine_include}/msvcrt" "${qrn_msvc_wine_include}/windows")
set(qrn_msvc_flags "-nostdinc ${QRN_MSVC_ARCH_FLAGS}")
foreach(dir ${qrn_msvc_includes})
  string(APPEND qrn_msvc_flags " -isystem ${dir}")
endforeach()
# _UCRT: Wine's headers declare ucrtbase.dll's functions. WINE_UNICODE_NATIVE: WCHAR is wchar_t,
# so that names with it are decorated as Microsoft's compiler decorates them.
string(APPEND qrn_msvc_flags " -fms-compatibility -fms-extensions -D_UCRT -D_MT -D_DLL -DWINE_UNICODE_NATIVE"
       " -D_CRT_SECURE_NO_WARNINGS")
set(CMAKE_C_FLAGS_INIT "${qrn_msvc_flags}")
set(CMAKE_CXX_FLAGS_INIT "${qrn_msvc_flags} -fexceptions -fcxx-exceptions")
set(CMAKE_ASM_FLAGS_INIT "")

# Links go through the compiler driver to lld-link, with none of the libraries the compiler and
# the standard library's headers name in objects (Microsoft's, absent here): the module runtime,
# the standard library's static parts and the compiler's built-ins, then the DLLs' import
# libraries. vcruntime140 before ucrtbase: both export the exception functions, and
# vcruntime140.dll is the one a client ships them in.
set(qrn_msvc_link "-fuse-ld=lld-link -nostdlib -Wl,/nodefaultlib -Wl,/libpath:${QRN_MSVC_SYSROOT}/lib -Wno-unused-command-line-argument")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${qrn_msvc_link}")
endforeach()
# On x86 the 64-bit division helpers (_alldiv...) come from ntdll.dll, as Windows exports them.
set(qrn_msvc_libraries "")
set(qrn_msvc_system_libraries vcruntime140 msvcp140 msvcp140_1 msvcp140_2 msvcp140_atomic_wait ucrtbase kernel32)
if(QRN_MSVC_TARGET MATCHES "^i686")
  list(APPEND qrn_msvc_system_libraries ntdll)
endif()
foreach(lib qrnrt msvcprt clang_rt.builtins ${qrn_msvc_system_libraries})
  string(APPEND qrn_msvc_libraries " \"${QRN_MSVC_SYSROOT}/lib/${lib}.lib\"")
endforeach()
set(CMAKE_C_STANDARD_LIBRARIES "${qrn_msvc_libraries}" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "${qrn_msvc_libraries}" CACHE STRING "" FORCE)

# Debug builds without _DEBUG: see clang-msvc-rules.cmake.
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/clang-msvc-rules.cmake)

set(CMAKE_FIND_ROOT_PATH "${QRN_MSVC_SYSROOT}" ${QRN_WINDOWS_DEPS})
include(${CMAKE_CURRENT_LIST_DIR}/windows-find.cmake)
