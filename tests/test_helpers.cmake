# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# The helpers that every registration in tests/CMakeLists.txt goes
# through (included there; paths are that directory's).
#
# exp2f_test_library(NAME SOURCES... [DEFINITIONS...]): the library's
# sources built into a static library of their own, with the library's
# options, each file's options from its row of src/exp2f_variants.h, and
# the definitions that choose one evaluation or variant (and no vectorised
# batch variant: its loop is the portable one).
function(exp2f_test_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;DEFINITIONS")
  # Each source with its row's options (src/exp2f_variants.h).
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
  target_compile_definitions(${name} PRIVATE EXP2F_X86_KERNELS=0 ${ARG_DEFINITIONS})
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:exp2f_objects,COMPILE_OPTIONS>)
endfunction()

# exp2f_gtest(TARGET SOURCE LIBS... [PREFIX p] [TIMEOUT s] [DEFINITIONS...]
#             [OPTIONS...] [INCLUDES...] [FILTER f] [EXHAUSTIVE]): a GoogleTest
# program whose tests (those FILTER selects) CTest discovers.  EXHAUSTIVE: it runs all 2^32 patterns
# against the committed digest; on the host in seconds, with a sample also
# checked against the model itself, and under emulation in many minutes,
# with the label `exhaustive`, which the cross presets run only on request.
function(exp2f_gtest target source)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "EXHAUSTIVE" "PREFIX;TIMEOUT;FILTER" "LIBS;DEFINITIONS;OPTIONS;INCLUDES")
  if(NOT ARG_TIMEOUT AND ARG_EXHAUSTIVE)
    set(ARG_TIMEOUT 600)
  elseif(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest_main Threads::Threads)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/model ${ARG_INCLUDES})
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${ARG_OPTIONS})
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_EXHAUSTIVE)
    target_compile_definitions(${target} PRIVATE EXP2F_DIGEST_FILE="${EXP2F_DIGEST_FILE}")
    if(CMAKE_CROSSCOMPILING)
      set(properties TIMEOUT 7200 LABELS exhaustive)
    else()
      target_link_libraries(${target} PRIVATE exp2f_model)
      target_compile_definitions(${target} PRIVATE EXP2F_WITH_MODEL=1)
    endif()
  endif()
  if(ARG_FILTER)
    set(filter TEST_FILTER ${ARG_FILTER})
  endif()
  gtest_discover_tests(${target} TEST_PREFIX "${ARG_PREFIX}" ${filter} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# exp2f_script_test(NAME SCRIPT TIMEOUT -DVAR=VALUE...): a check written
# as a CMake script (tests/check_*.cmake), run with those variables.
function(exp2f_script_test name script timeout)
  set(args)
  foreach(i RANGE 3 ${ARGC})
    if(i LESS ARGC)
      string(REPLACE ";" "\\;" arg "${ARGV${i}}")  # a list value stays one argument
      list(APPEND args "${arg}")
    endif()
  endforeach()
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${args} -P ${CMAKE_CURRENT_SOURCE_DIR}/${script})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout})
endfunction()

# exp2f_binary_check(NAME TOOL t ARGS... FILE f REQUIRE r FORBID f WHAT w
#                    [ALLOW_IN functions]): the listing of FILE by the
# target's binutils has a line matching REQUIRE and none matching FORBID
# (outside the functions ALLOW_IN names); check_binary.cmake.
function(exp2f_binary_check name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TOOL;FILE;REQUIRE;FORBID;WHAT;ALLOW_IN" "ARGS")
  add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -DTOOL=${ARG_TOOL} "-DARGS=${ARG_ARGS}" -DFILE=${ARG_FILE} "-DREQUIRE=${ARG_REQUIRE}"
              "-DFORBID=${ARG_FORBID}" "-DWHAT=${ARG_WHAT}" "-DALLOW_IN=${ARG_ALLOW_IN}"
              -P ${CMAKE_CURRENT_SOURCE_DIR}/check_binary.cmake)
  set_tests_properties(${name} PROPERTIES TIMEOUT 60)
endfunction()
