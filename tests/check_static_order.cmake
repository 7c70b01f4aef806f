# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DCC=cc -DSOURCE=app.c -DINCLUDE=dir -DLIB=libexp2f.a -DOUT=path [-DEMULATOR=...]
#       [-DLINK=-static-pie] -P check_static_order.cmake
#
# The static link with the C library's libm named before libexp2f.a:
#   cc -static app.c -lm libexp2f.a
# (or, with LINK=-static-pie, a static position-independent program, whose
# start-up code relocates itself, indirect functions included).
# Passes if the link fails with a message that names exp2f, or if the
# program it gives gets this library's bits from exp2f and exp2f_array
# (app.c); a program that mixes two exp2f's fails.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED LINK)
  set(LINK -static)
endif()
if(LINK STREQUAL "-static-pie")
  set(LINK -static-pie -fPIE)
endif()
list(JOIN LINK " " link_text)
execute_process(COMMAND ${CC} ${LINK} -std=c99 -fno-builtin-exp2f -I${INCLUDE} ${SOURCE} -lm ${LIB} -o ${OUT}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  if(err MATCHES "exp2f")
    message(STATUS "the link fails, naming exp2f:\n${err}")
    return()
  endif()
  message(FATAL_ERROR "the link fails without naming exp2f:\n${out}\n${err}")
endif()
execute_process(COMMAND ${EMULATOR} ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cc ${link_text} app.c -lm libexp2f.a gives a program that mixes two exp2f's:\n${out}${err}")
endif()
message(STATUS "cc ${link_text} app.c -lm libexp2f.a: every result is this library's\n${out}")
