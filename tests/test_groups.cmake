# zq_add_test_groups(target [TEST_FILTER filter] [CASE_TIMEOUT seconds] [GROUP_CASES n]
#                    [APART word] [SPLIT rule...] [PROPERTIES name value...])
#
# Registers a GoogleTest program's cases with ctest in a few processes instead of one process
# per case: a test program under the sanitizers is hundreds of megabytes, and starting one took
# longer than most of its cases run. Each test suite becomes one ctest test named after it,
# running `--gtest_filter=Suite.*`; a suite of more than GROUP_CASES cases (default 24) is cut
# into parts named `Suite#1of3`, ... `ctest -R` picks suites, not cases: the cases named with
# the APART word (`Golden`) run apart from the rest of their suite, in a part `Suite#Golden`, so
# that `ctest -R Golden` still finds every one of them. One case alone: the program with
# `--gtest_filter=Suite.Case`.
#
# A failure stays named by its case: ctest prints a failed test's output, where GoogleTest names
# each failed case; a part that crashes or runs out of time ends its output with the
# `[ RUN      ] Suite.Case` line of the case that was running. A part passes when all its cases
# passed or skipped, and counts as skipped only when every case skipped.
#
# SPLIT rules `SuiteRegex=n=seconds` (whole seconds) give the suites whose cases are slow: at most n cases to a
# part (1: a ctest test per case, named `Suite.Case` as GoogleTest names it), and the time a case
# takes, which becomes the part's COST so that a fresh build directory (no timings of an earlier
# run yet) starts the long parts first instead of finishing on one of them. CASE_TIMEOUT is the
# time one case may take; a part gets it once per case.
#
# Like gtest_discover_tests, the cases are listed after each link of the program (listing needs
# no X server for the screen tests, whose emulator runs the listing directly).
function(zq_add_test_groups target)
  cmake_parse_arguments(ARG "" "TEST_FILTER;CASE_TIMEOUT;GROUP_CASES;APART" "SPLIT;PROPERTIES" ${ARGN})
  if(NOT ARG_GROUP_CASES)
    set(ARG_GROUP_CASES 24)
  endif()
  get_property(count TARGET ${target} PROPERTY ZQ_TEST_GROUP_CALLS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${target} PROPERTY ZQ_TEST_GROUP_CALLS ${count})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups${count}")

  # Everything but the program's path is known now: it goes to a file the listing reads, each
  # value in brackets so that quotes and regex characters pass untouched.
  set(params "set(TEST_FILTER [==[${ARG_TEST_FILTER}]==])\n")
  string(APPEND params "set(CASE_TIMEOUT [==[${ARG_CASE_TIMEOUT}]==])\n")
  string(APPEND params "set(GROUP_CASES [==[${ARG_GROUP_CASES}]==])\n")
  string(APPEND params "set(APART [==[${ARG_APART}]==])\n")
  string(APPEND params "set(SPLIT)\n")
  foreach(rule IN LISTS ARG_SPLIT)
    string(APPEND params "list(APPEND SPLIT [==[${rule}]==])\n")
  endforeach()
  string(APPEND params "set(TEST_PROPERTIES)\n")
  foreach(item IN LISTS ARG_PROPERTIES)
    string(APPEND params "list(APPEND TEST_PROPERTIES [==[${item}]==])\n")
  endforeach()
  file(WRITE "${base}_params.cmake" "${params}")
  # The parameters' digest is part of the command, so that a change lists the tests again.
  string(MD5 digest "${params}")

  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${base}_tests.cmake"
    COMMAND "${CMAKE_COMMAND}" -D "TEST_TARGET=${target}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "TEST_EXECUTOR=${emulator}" -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
      -D "PARAMS_FILE=${base}_params.cmake" -D "PARAMS_DIGEST=${digest}"
      -D "TESTS_FILE=${base}_tests.cmake"
      -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/list_test_groups.cmake"
    VERBATIM)
  file(WRITE "${base}_include.cmake"
    "if(EXISTS \"${base}_tests.cmake\")\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
