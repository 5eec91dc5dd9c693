# A plugin author's own toolchain file, nothing of the SDK's: what a Visual Studio developer
# prompt gives, and no more. The compilers and tools of Visual Studio's ClangCL toolset
# (Debian's clang-cl 16, lld-link, llvm-lib, llvm-rc, llvm-mt), the target the prompt was opened
# for (VSCMD_ARG_TGT_ARCH: x86 or x64), and the system's headers and libraries, which the prompt
# lists in INCLUDE and LIB (folders separated by ";"). Here the system is an unpacked SDK
# archive's msvc-sysroot over Wine's headers:
#   S=SDK/share/QRNDailyActivity/toolchain/msvc-sysroot W=/usr/include/wine/wine
#   VSCMD_ARG_TGT_ARCH=x86 INCLUDE="$S/stl/inc;$S/include/vcruntime;$S/include/crt;$W/msvcrt;$W/windows" \
#   LIB="$S/lib" cmake -S PLUGIN -B build -DCMAKE_TOOLCHAIN_FILE=developer_prompt.cmake \
#       -DCMAKE_PREFIX_PATH=SDK -DCMAKE_BUILD_TYPE=Release -DCMAKE_TRY_COMPILE_CONFIGURATION=Release
# That system has no debug runtime (a client's has none): the plugin, and CMake's check of the
# compiler, are built in a release configuration.
set(CMAKE_SYSTEM_NAME Windows)
if("$ENV{VSCMD_ARG_TGT_ARCH}" STREQUAL "x86")
  set(CMAKE_SYSTEM_PROCESSOR X86)
  set(target i686-pc-windows-msvc)
else()
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
  set(target x86_64-pc-windows-msvc)
endif()
set(CMAKE_C_COMPILER clang-cl-16)
set(CMAKE_CXX_COMPILER clang-cl-16)
set(CMAKE_C_COMPILER_TARGET ${target})
set(CMAKE_CXX_COMPILER_TARGET ${target})
set(CMAKE_LINKER lld-link-16)
set(CMAKE_AR llvm-lib-16)
set(CMAKE_RC_COMPILER llvm-rc-16)
set(CMAKE_MT llvm-mt-16)
# The prompt's INCLUDE and LIB, kept for the build, which may run in another shell.
set(system_flags "")
foreach(dir $ENV{INCLUDE})
  string(APPEND system_flags " /imsvc \"${dir}\"")
endforeach()
set(CMAKE_C_FLAGS_INIT "${system_flags}")
set(CMAKE_CXX_FLAGS_INIT "${system_flags}")
set(library_flags "")
foreach(dir $ENV{LIB})
  string(APPEND library_flags " /libpath:\"${dir}\"")
endforeach()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${library_flags}")
endforeach()
