# Read by CMake after its own rules for clang in Microsoft's ABI (CMAKE_USER_MAKE_RULES_OVERRIDE,
# set by clang-msvc.cmake): a Debug build uses the release runtime too. Microsoft's debug runtime
# (msvcp140d.dll, ucrtbased.dll) is no part of a client's system, and with _DEBUG the standard
# library's headers take the debug runtime's functions and layouts (checked iterators).
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILE_OPTIONS_MSVC_RUNTIME_LIBRARY_MultiThreadedDebugDLL -D_DLL -D_MT)
  set(CMAKE_${lang}_COMPILE_OPTIONS_MSVC_RUNTIME_LIBRARY_MultiThreadedDebug -D_MT)
  string(REPLACE " -D_DEBUG" "" CMAKE_${lang}_FLAGS_DEBUG_INIT "${CMAKE_${lang}_FLAGS_DEBUG_INIT}")
  string(REPLACE "msvcrtd" "msvcrt" CMAKE_${lang}_FLAGS_DEBUG_INIT "${CMAKE_${lang}_FLAGS_DEBUG_INIT}")
endforeach()
