# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake "-DCOMPILERS=c++;..." "-DFLAGS=..." -DSOURCE=tests/consumer -DINCLUDE=include
#       -DLIB=libexp2f.a -DWORK=dir [-DOTHER_COMPILERS=...] -P check_std_exp2.cmake
#
# Which of C++'s forms of a call of exp2f give this library's bits, for
# each compiler family, set of flags and optimisation level: the table
# below, which docs/consumers.md states.  consumer/std_exp2.cpp prints, for
# each form, 1 where its result has the library's bits and 0 where the
# compiler folded the call with its own correctly rounded value; the
# program is built by each compiler with each row's flags at -O0 to -O3,
# linked with libexp2f.a and run, and its output must be the row's.
# COMPILERS get FLAGS (the build's own) first; OTHER_COMPILERS (another
# compiler family on the host) do not.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The forms, in the program's order:
#   exp2f(c) exp2f(v) std::exp2f(c) std::exp2f(v) std::exp2(c) std::exp2(v)
# with c a float constant and v a float variable; 1: the library's bits.
# GCC folds exp2f and std::exp2f of a constant unless -fno-builtin-exp2f
# (or -fno-builtin) is given, and std::exp2 of a constant at -O1 and above
# whatever those say (libstdc++'s std::exp2(float) calls __builtin_exp2f,
# which they do not cover); -frounding-math stops it folding any of them.
# Clang folds at -O1 and above unless -fno-builtin-exp2f, -fno-builtin or
# -frounding-math is given.
set(rows
  # family | flags                              | -O0    | -O1 to -O3
  "GNU     |                                    | 010111 | 010101"
  "GNU     | -fno-builtin-exp2f                 | 111111 | 111101"
  "GNU     | -fno-builtin                       | 111111 | 111101"
  "GNU     | -frounding-math                    | 111111 | 111111"
  "GNU     | -fno-builtin-exp2f -frounding-math | 111111 | 111111"
  "Clang   |                                    | 111111 | 010101"
  "Clang   | -fno-builtin-exp2f                 | 111111 | 111111"
  "Clang   | -fno-builtin                       | 111111 | 111111"
  "Clang   | -frounding-math                    | 111111 | 111111"
  "Clang   | -fno-builtin-exp2f -frounding-math | 111111 | 111111"
)
set(forms "exp2f(constant)" "exp2f(variable)" "std::exp2f(constant)" "std::exp2f(variable)"
    "std::exp2(constant)" "std::exp2(variable)")
separate_arguments(build_flags UNIX_COMMAND "${FLAGS}")

set(n 0)
set(mismatches)
foreach(cxx IN LISTS COMPILERS OTHER_COMPILERS)
  execute_process(COMMAND ${cxx} --version OUTPUT_VARIABLE version COMMAND_ERROR_IS_FATAL ANY)
  if(version MATCHES "clang")
    set(family Clang)
  else()
    set(family GNU)
  endif()
  set(cxx_flags)
  if(cxx IN_LIST COMPILERS)
    set(cxx_flags ${build_flags})
  endif()
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(TRANSFORM fields STRIP)
    list(GET fields 0 row_family)
    if(NOT row_family STREQUAL family)
      continue()
    endif()
    list(GET fields 1 row_flags)
    separate_arguments(row_flags UNIX_COMMAND "${row_flags}")
    foreach(level O0 O1 O2 O3)
      if(level STREQUAL "O0")
        list(GET fields 2 want)
      else()
        list(GET fields 3 want)
      endif()
      math(EXPR n "${n} + 1")
      set(program ${WORK}/${n})
      set(run_context "${cxx} -${level} ${row_flags}: ")
      run(${cxx} ${cxx_flags} -std=c++17 -${level} ${row_flags} -I${INCLUDE} ${SOURCE}/std_exp2.cpp ${LIB} -o ${program})
      execute_process(COMMAND ${program} OUTPUT_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
      string(REGEX REPLACE "[^\n]* ([01])\n" "\\1" got "${out}")
      if(NOT got STREQUAL want)
        list(APPEND mismatches "${family} (${cxx}) -${level} [${row_flags}]: ${got}, the table says ${want}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(mismatches)
  list(JOIN forms " " forms)
  list(JOIN mismatches "\n  " mismatches)
  message(FATAL_ERROR "library's bits (1) or the compiler's (0), by form (${forms}):\n  ${mismatches}")
endif()
message(STATUS "${n} builds: each form gives the library's bits exactly where the table says")
