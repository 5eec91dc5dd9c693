# Installs the Boost headers the plugin frame's compilation read (Boost.Format's, for the
# logging helpers) under ${ZOR_INCLUDE_DESTINATION}/boost: a Windows SDK carries them, so that a
# plugin author needs no Boost of the target. The list comes from the dependency files the
# compiler wrote for the target (ZOR_DEPFILES_DIR), or, for Microsoft's front end, from the
# compiler's own list of the files it reads (ZOR_LIST_INCLUDES, a command), so it fits the
# target's compiler.
set(headers)
if(ZOR_LIST_INCLUDES)
  execute_process(COMMAND ${ZOR_LIST_INCLUDES} OUTPUT_VARIABLE text ERROR_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the plugin frame's includes could not be listed: ${text}")
  endif()
  string(REGEX MATCHALL "Note: including file: *[^\r\n]*/boost/[^\r\n]+" found "${text}")
  list(TRANSFORM found REPLACE "^Note: including file: *" "")
  list(APPEND headers ${found})
else()
  file(GLOB_RECURSE depfiles "${ZOR_DEPFILES_DIR}/*.d")
  foreach(depfile ${depfiles})
    file(READ "${depfile}" text)
    string(REGEX MATCHALL "[^ \t\r\n:\\\\]*/boost/[^ \t\r\n\\\\]+" found "${text}")
    list(APPEND headers ${found})
  endforeach()
endif()
list(REMOVE_DUPLICATES headers)
if(NOT headers)
  message(FATAL_ERROR "no Boost header among the files the plugin frame reads (${ZOR_DEPFILES_DIR})")
endif()
foreach(header ${headers})
  string(REGEX REPLACE "^.*/(boost/.*)$" "\\1" relative "${header}")
  get_filename_component(folder "${relative}" DIRECTORY)
  file(INSTALL "${header}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${ZOR_INCLUDE_DESTINATION}/${folder}")
endforeach()
