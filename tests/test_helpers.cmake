# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# The helpers of tests/CMakeLists.txt (included there; paths are that
# directory's).  Each registration goes through exp2f_add_test
# (cmake/exp2f_tests.cmake, which lists the labels).
#
# exp2f_test_library(NAME SOURCES... [DEFINITIONS...]): the library's
# sources built into a static library of their own, with the library's
# options, each file's options from its row of src/exp2f_variants.h, and
# the definitions that choose one evaluation or variant (and no vectorised
# batch variant: its loop is the portable one).
function(exp2f_test_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;DEFINITIONS")
  exp2f_variants(rows)
  foreach(row IN LISTS rows)
    exp2f_variants(file NAME ${row} FIELD file)
    exp2f_variant_options(options ${row})
    if(file IN_LIST ARG_SOURCES AND options)
      set_source_files_properties(${PROJECT_SOURCE_DIR}/src/${file} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
  endforeach()
  list(TRANSFORM ARG_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/)
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE EXP2F_X86_KERNELS=0 EXP2F_NEON_KERNELS=0 ${ARG_DEFINITIONS})
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:exp2f_objects,COMPILE_OPTIONS>)
endfunction()

# exp2f_gtest(TARGET SOURCE LIBS... LABELS... [PREFIX p] [TIMEOUT s]
#             [DEFINITIONS...] [OPTIONS...] [INCLUDES...] [FILTER f]
#             [GROUP filter label... [filter label...]] [EXHAUSTIVE]):
# a GoogleTest program whose tests (those FILTER selects) CTest discovers
# with LABELS; the tests of each GROUP filter get that group's labels as
# well.  EXHAUSTIVE: it runs all 2^32 patterns against the committed
# digest; on the host in seconds, with a sample also checked against the
# model itself, and under emulation in many minutes, where all its tests
# get the label exhaustive, which the cross presets run only on request.
function(exp2f_gtest target source)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "EXHAUSTIVE" "PREFIX;TIMEOUT;FILTER"
                        "LIBS;LABELS;GROUP;DEFINITIONS;OPTIONS;INCLUDES")
  if(NOT ARG_TIMEOUT AND ARG_EXHAUSTIVE)
    set(ARG_TIMEOUT 600)
  endif()
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest_main Threads::Threads)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/model ${ARG_INCLUDES})
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${ARG_OPTIONS})
  if(ARG_EXHAUSTIVE)
    target_compile_definitions(${target} PRIVATE EXP2F_DIGEST_FILE="${EXP2F_DIGEST_FILE}")
    if(CMAKE_CROSSCOMPILING)
      set(ARG_TIMEOUT 7200)
      list(APPEND ARG_LABELS exhaustive)
    else()
      target_link_libraries(${target} PRIVATE exp2f_model)
      target_compile_definitions(${target} PRIVATE EXP2F_WITH_MODEL=1)
    endif()
  endif()
  # The FILTER's positive and negative patterns, and the groups': each
  # group is its filter (a pattern, never a label) and its labels.
  set(positive "${ARG_FILTER}")
  set(negative "")
  string(FIND "${ARG_FILTER}" "-" dash)
  if(dash GREATER_EQUAL 0)
    string(SUBSTRING "${ARG_FILTER}" 0 ${dash} positive)
    math(EXPR dash "${dash} + 1")
    string(SUBSTRING "${ARG_FILTER}" ${dash} -1 negative)
  endif()
  set(filters)
  set(n 0)
  foreach(word IN LISTS ARG_GROUP)
    if(word IN_LIST EXP2F_TEST_LABELS)
      list(APPEND group_labels_${n} ${word})
    else()
      math(EXPR n "${n} + 1")
      set(group_filter_${n} ${word})
      list(APPEND filters ${word})
    endif()
  endforeach()
  list(JOIN filters ":" grouped)
  set(rest_negative ${negative})
  if(grouped)
    set(rest_negative "${negative}:${grouped}")
    string(REGEX REPLACE "^:" "" rest_negative "${rest_negative}")
  endif()
  set(rest "${positive}")
  if(rest_negative)
    set(rest "${positive}-${rest_negative}")
  endif()
  exp2f_add_test(GTEST ${target} PREFIX "${ARG_PREFIX}" FILTER "${rest}" TIMEOUT ${ARG_TIMEOUT} LABELS ${ARG_LABELS})
  foreach(i RANGE 1 ${n})
    if(i GREATER 0 AND n GREATER 0)
      set(group ${group_filter_${i}})
      if(negative)
        set(group "${group}-${negative}")
      endif()
      exp2f_add_test(GTEST ${target} PREFIX "${ARG_PREFIX}" FILTER "${group}" TIMEOUT ${ARG_TIMEOUT}
          LABELS ${ARG_LABELS} ${group_labels_${i}})
    endif()
  endforeach()
endfunction()

# exp2f_script_test(NAME SCRIPT TIMEOUT LABELS... ARGS -DVAR=VALUE...): a
# check written as a CMake script (tests/check_*.cmake), run with those
# variables.
function(exp2f_script_test name script timeout)
  # Each of ARGS passed on as it was given (exp2f_add_test says why).
  set(labels)
  set(args)
  set(in)
  foreach(i RANGE 3 ${ARGC})
    if(i LESS ARGC)
      if(NOT in AND "${ARGV${i}}" STREQUAL "LABELS")
        set(in labels)
      elseif(in STREQUAL "labels" AND "${ARGV${i}}" STREQUAL "ARGS")
        set(in args)
      elseif(in STREQUAL "labels")
        list(APPEND labels "${ARGV${i}}")
      elseif(in STREQUAL "args")
        string(APPEND args " [==[${ARGV${i}}]==]")
      endif()
    endif()
  endforeach()
  cmake_language(EVAL CODE "exp2f_add_test(NAME [==[${name}]==] TIMEOUT ${timeout} LABELS ${labels}
      COMMAND [==[${CMAKE_COMMAND}]==]${args} -P [==[${CMAKE_CURRENT_SOURCE_DIR}/${script}]==])")
endfunction()

# exp2f_binary_check(NAME TOOL t ARGS... FILE f REQUIRE r FORBID f WHAT w
#                    [ALLOW_IN functions] LABELS...): the listing of FILE by
# the target's binutils has a line matching REQUIRE and none matching
# FORBID (outside the functions ALLOW_IN names); check_binary.cmake.
function(exp2f_binary_check name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TOOL;FILE;REQUIRE;FORBID;WHAT;ALLOW_IN" "ARGS;LABELS")
  exp2f_add_test(NAME ${name} TIMEOUT 60 LABELS ${ARG_LABELS}
      COMMAND ${CMAKE_COMMAND} -DTOOL=${ARG_TOOL} "-DARGS=${ARG_ARGS}" -DFILE=${ARG_FILE} "-DREQUIRE=${ARG_REQUIRE}"
              "-DFORBID=${ARG_FORBID}" "-DWHAT=${ARG_WHAT}" "-DALLOW_IN=${ARG_ALLOW_IN}"
              -P ${CMAKE_CURRENT_SOURCE_DIR}/check_binary.cmake)
endfunction()
