# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# exp2f_add_test: the one way the project registers a test with CTest, and
# the labels by which the presets, scripts/build-matrix and .ci/run choose
# tests (never by name).  Included by the top-level CMakeLists.txt, so any
# CMakeLists.txt of the project may call it.
#
#   exp2f_add_test(NAME name LABELS label... [TIMEOUT s] [PROPERTIES p v...]
#                  COMMAND command arg...)
#     add_test(NAME name COMMAND ...) with those labels, a timeout (default
#     300 s) and any further test properties (SKIP_RETURN_CODE,
#     PASS_REGULAR_EXPRESSION, ENVIRONMENT, ...).  COMMAND comes last.
#
#   exp2f_add_test(GTEST target LABELS label... [FILTER f] [PREFIX p]
#                  [TIMEOUT s] [PROPERTIES p v...])
#     The tests of the GoogleTest program target (those of the gtest
#     filter f, default all), discovered after the build, each named
#     p + Suite.Name, with those labels.  Call it once per group of the
#     program's tests that need other labels, with complementary filters.
#
# Every test has at least one label, and only these (a typo is an error):
#   library         the library as this build made it: the build matrix
#                   runs these for every compiler and optimisation level
#   variant         a test-only build of some of the library's files (one
#                   evaluation of exp2f as exp2f, one kernel)
#   stage           one stage of an evaluation on its own
#   compiler        what the compilers make of the headers or of a
#                   consumer's calls, whatever the library's build
#   consumer-build  builds the library afresh in a project of its own, with
#                   hostile flags (the build matrix runs them with Clang at
#                   -O2 besides the default workflow's GCC)
#   cross-build     builds the library with other toolchains
#   tool            the command-line tool's own checks and its accuracy
#                   report (tools/), beside command_line (library)
#   exp2f-all-patterns  the library's exp2f on all 2^32 patterns
#   all-patterns    any other test of all 2^32 patterns
#   main-path       a test of every argument of the main path
#   level-independent  a test of all patterns whose code is the same at
#                   every optimisation level (intrinsics) or is compiled by
#                   the test itself (exp2f_constexpr): the build matrix runs
#                   it at -O2 and with LTO alone
#   float-sweep     a sweep (all patterns, every main-path argument) of a
#                   floating-point evaluation or kernel beside the library's
#                   own, which the sanitizer build leaves out
#   threads         concurrency (the ThreadSanitizer build runs these)
#   exhaustive      all 2^32 patterns under an emulator: minutes, run by the
#                   *-exhaustive presets alone
#   network         needs the network (reports Skipped without it)
include_guard(GLOBAL)

set(EXP2F_TEST_LABELS library variant stage compiler consumer-build cross-build tool exp2f-all-patterns all-patterns
    main-path level-independent float-sweep threads exhaustive network)

function(exp2f_check_test_labels what)
  if(NOT ARGN)
    message(FATAL_ERROR "exp2f_add_test(${what}): no LABELS (cmake/exp2f_tests.cmake lists them)")
  endif()
  foreach(label IN LISTS ARGN)
    if(NOT label IN_LIST EXP2F_TEST_LABELS)
      message(FATAL_ERROR "exp2f_add_test(${what}): unknown label '${label}' (cmake/exp2f_tests.cmake lists them)")
    endif()
  endforeach()
endfunction()

# (The command's arguments reach add_test as they were given, one by one:
# a list variable would join an argument with an unbalanced bracket, such
# as a regular expression's, to the next.)
function(exp2f_add_test)
  set(end ${ARGC})
  set(command)
  foreach(i RANGE 0 ${ARGC})
    if(i LESS ARGC AND end EQUAL ARGC AND "${ARGV${i}}" STREQUAL "COMMAND")
      set(end ${i})
    elseif(i LESS ARGC AND i GREATER end)
      string(APPEND command " [==[${ARGV${i}}]==]")
    endif()
  endforeach()
  set(options)
  foreach(i RANGE 0 ${end})
    if(i LESS end)
      list(APPEND options "${ARGV${i}}")
    endif()
  endforeach()
  cmake_parse_arguments(ARG "" "NAME;GTEST;FILTER;PREFIX;TIMEOUT" "LABELS;PROPERTIES" ${options})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_GTEST)
    exp2f_check_test_labels(${ARG_GTEST} ${ARG_LABELS})
    include(GoogleTest)
    set(filter)
    if(ARG_FILTER)
      set(filter TEST_FILTER ${ARG_FILTER})
    endif()
    # The labels by a file of this directory's that CTest reads after the
    # discovered tests (a list value does not pass through the discovery
    # script's properties).
    get_property(count DIRECTORY PROPERTY exp2f_gtest_groups)
    math(EXPR count "${count} + 0 + 1")
    set_property(DIRECTORY PROPERTY exp2f_gtest_groups ${count})
    set(list exp2f_gtest_${count})
    gtest_discover_tests(${ARG_GTEST} TEST_PREFIX "${ARG_PREFIX}" ${filter} DISCOVERY_TIMEOUT 60 TEST_LIST ${list}
        PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${ARG_PROPERTIES})
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/exp2f_gtest_${count}_labels.cmake)
    file(WRITE ${labels_file} "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES LABELS [==[${ARG_LABELS}]==])\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  elseif(ARG_NAME AND command)
    exp2f_check_test_labels(${ARG_NAME} ${ARG_LABELS})
    cmake_language(EVAL CODE "add_test(NAME [==[${ARG_NAME}]==] COMMAND ${command})")
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
  else()
    message(FATAL_ERROR "exp2f_add_test: NAME and COMMAND, or GTEST")
  endif()
endfunction()
