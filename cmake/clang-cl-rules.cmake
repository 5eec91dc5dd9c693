# Read by CMake after its own rules for the MSVC front end (CMAKE_USER_MAKE_RULES_OVERRIDE, set
# by clang-cl.cmake): a Debug build uses the release runtime too, as the toolchain file's
# CMAKE_MSVC_RUNTIME_LIBRARY says for projects that let CMake choose the runtime. Microsoft's
# debug runtime (msvcp140d.dll, ucrtbased.dll) is no part of a client's system, and with _DEBUG
# the standard library's headers take the debug runtime's functions and layouts (checked
# iterators). The run-time checks (/RTC1) are the debug runtime's too.
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILE_OPTIONS_MSVC_RUNTIME_LIBRARY_MultiThreadedDebugDLL -MD)
  set(CMAKE_${lang}_COMPILE_OPTIONS_MSVC_RUNTIME_LIBRARY_MultiThreadedDebug -MT)
  string(REGEX REPLACE "[/-]MDd" "/MD" CMAKE_${lang}_FLAGS_DEBUG_INIT "${CMAKE_${lang}_FLAGS_DEBUG_INIT}")
  string(REGEX REPLACE " *[/-]RTC1" "" CMAKE_${lang}_FLAGS_DEBUG_INIT "${CMAKE_${lang}_FLAGS_DEBUG_INIT}")
endforeach()
