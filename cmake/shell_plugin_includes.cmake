# Keeps src/shell/plugins/ reached from the rest of the shell only through its entry
# plugins/plugins.h: run as `cmake -DSHELL_DIR=DIR -P shell_plugin_includes.cmake`, it names
# every file below DIR, outside DIR/plugins/, that includes another header of plugins/, and
# fails when there is one.
if(NOT SHELL_DIR)
  message(FATAL_ERROR "SHELL_DIR is not set")
endif()
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SHELL_DIR}
     ${SHELL_DIR}/*.h ${SHELL_DIR}/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
  if(source MATCHES "^plugins/")
    continue()
  endif()
  file(STRINGS ${SHELL_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "[\"<](shell/)?plugins/([^\">]+)[\">]" AND NOT CMAKE_MATCH_2 STREQUAL "plugins.h")
      list(APPEND offenders "${source} includes plugins/${CMAKE_MATCH_2}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "plugins/ is reached only through plugins/plugins.h:\n  ${text}")
endif()
message(STATUS "plugins/ is reached only through plugins/plugins.h (${SHELL_DIR})")
