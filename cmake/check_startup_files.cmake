# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DNM=nm -DLIB=libexp2f.so -P check_startup_files.cmake
#
# Fails if the shared library holds start-up code that changes the
# floating-point environment of every process that loads it: the compiler
# drivers' crtfastmath.o (set_fast_math: flush-to-zero and
# denormals-are-zero) or crtprec32.o / crtprec64.o (set_precision: the x87
# precision).  Run after each link of the shared library.
execute_process(COMMAND ${NM} ${LIB} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} ${LIB} failed: ${err}")
endif()
if(out MATCHES "[ \t](set_fast_math|set_precision)\n")
  file(REMOVE ${LIB})
  message(FATAL_ERROR "${LIB} holds start-up code that changes the floating-point environment "
                      "(${CMAKE_MATCH_1}); remove -mpc32, -mpc64, -ffast-math or -Ofast from the flags that link it")
endif()
