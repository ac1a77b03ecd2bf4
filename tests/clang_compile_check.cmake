# Compiles with clang, as the fuzz build does (address sanitizer and libFuzzer's coverage on,
# NDEBUG), the sources that GCC's test build cannot speak for: every source of the game that
# asks which compiler or sanitizer it is built with (__clang__, __has_feature,
# __SANITIZE_ADDRESS__), and one fuzz target whole. Syntax only, so it takes seconds; a
# failure prints clang's messages. Each source is compiled with its own command from the
# test build's compile_commands.json, its compiler and GCC-only flags replaced.
#
# cmake -DCLANGXX=clang++ -DSOURCE_DIR=<tree> -DCOMMANDS=<compile_commands.json>
#       [-DEXTRA_SOURCES=a.cpp;b.cpp] -P clang_compile_check.cmake
foreach(var CLANGXX SOURCE_DIR COMMANDS)
  if(NOT ${var})
    message(FATAL_ERROR "clang_compile_check: ${var} is not set")
  endif()
endforeach()

set(sources)
foreach(dir platform core script server client movie app tools fuzz)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${dir}/*.cpp)
  foreach(src ${found})
    file(STRINGS ${src} marks REGEX "__clang__|__has_feature|__SANITIZE_ADDRESS__")
    if(marks)
      list(APPEND sources ${src})
    endif()
  endforeach()
endforeach()
foreach(src ${EXTRA_SOURCES})
  list(APPEND sources ${SOURCE_DIR}/${src})
endforeach()
list(REMOVE_DUPLICATES sources)

file(READ ${COMMANDS} commands)
set(failed 0)
foreach(src ${sources})
  # The entry's command comes before its file in each record of the database.
  string(FIND "${commands}" "\"file\": \"${src}\"" at)
  if(at LESS 0)
    message(SEND_ERROR "${src}: not in ${COMMANDS}")
    set(failed 1)
    continue()
  endif()
  string(SUBSTRING "${commands}" 0 ${at} before)
  string(FIND "${before}" "\"command\": \"" start REVERSE)
  math(EXPR start "${start} + 12")
  string(SUBSTRING "${before}" ${start} -1 command)
  string(REGEX REPLACE "\",[ \t\r\n]*$" "" command "${command}")
  string(REPLACE "\\\"" "\"" command "${command}")
  string(REPLACE "\\\\" "\\" command "${command}")
  separate_arguments(args UNIX_COMMAND "${command}")
  list(POP_FRONT args)  # GCC
  set(flags)
  set(skip_next FALSE)
  foreach(a ${args})
    if(skip_next)
      set(skip_next FALSE)
    elseif(a STREQUAL "-o" OR a STREQUAL "-MF" OR a STREQUAL "-MT")
      set(skip_next TRUE)
    elseif(a MATCHES "^-(c|g|O[0-9s]?|MD|Werror|fsanitize.*|fno-sanitize.*)$")
    elseif(a STREQUAL src)
    else()
      list(APPEND flags ${a})
    endif()
  endforeach()
  execute_process(
    COMMAND ${CLANGXX} ${flags} -DNDEBUG -fsanitize=fuzzer-no-link,address,undefined
            -fsyntax-only ${src}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${src})
  if(result EQUAL 0)
    message(STATUS "clang compiles ${shown}")
  else()
    message("clang does not compile ${shown}:\n${out}")
    set(failed 1)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "a source the fuzz build compiles with clang does not compile")
endif()
