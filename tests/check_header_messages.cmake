# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DCOMPILERS=c++ "-DFLAGS=..." [-DOTHER_COMPILERS=...] -DTESTS=tests -DINCLUDE=include
#       -DX86=ON|OFF -P check_header_messages.cmake
#
# What exp2f.hpp says to builds it cannot serve, with each compiler: each
# case below compiles one file and must end as its row says.  A refused
# build stops with exactly one error (the header includes nothing after
# it), which names what it needs; the accepted one compiles without a
# warning.  COMPILERS get FLAGS (the build's own); OTHER_COMPILERS (another
# compiler family on the host) do not.
cmake_minimum_required(VERSION 3.25)

# file | options | "ok", or a regular expression the one error must match
set(cases
  "header_cxx17.cpp|-std=c++17 -Wall -Wextra -Wundef -Wshadow -Wconversion -Wdouble-promotion -pedantic -Werror|ok"
  "header_cxx17_span.cpp|-std=c++17|exp2f_array\\(y, x\\) needs C\\+\\+20 <span>"
  "header_refused.cpp|-std=c++14|exp2f.hpp needs C\\+\\+17 or later"
  "header_refused.cpp|-std=c++11|exp2f.hpp needs C\\+\\+17 or later")
if(X86)
  # 32-bit x86 with the x87 unit's arithmetic; nothing but the preprocessor
  # runs, so no 32-bit headers are needed.
  list(APPEND cases "header_refused.cpp|-std=c++20 -m32 -mfpmath=387|x87 precision.*-mfpmath=sse")
endif()

separate_arguments(build_flags UNIX_COMMAND "${FLAGS}")
set(failures "")
foreach(cxx IN LISTS COMPILERS OTHER_COMPILERS)
  set(flags)
  if(cxx IN_LIST COMPILERS)
    set(flags ${build_flags})
  endif()
  execute_process(COMMAND ${cxx} --version OUTPUT_VARIABLE version)
  foreach(row IN LISTS cases)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 file)
    list(GET row 1 options)
    list(GET row 2 want)
    separate_arguments(options UNIX_COMMAND "${options}")
    if(version MATCHES "clang")
      list(TRANSFORM options REPLACE "^-mfpmath=387$" "-mno-sse")  # Clang has no -mfpmath=387 on x86-64
      if(want STREQUAL "ok")
        list(APPEND options -Wunused-member-function -Wunused-template -Wunused-macros)
      endif()
    endif()
    set(cmd ${cxx} ${flags} ${options} -I${INCLUDE} -fsyntax-only ${TESTS}/${file})
    execute_process(COMMAND ${cmd} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    list(JOIN cmd " " shown)
    string(REPLACE ";" "," text "${out}${err}")  # one list element per error
    string(REGEX MATCHALL "error:[^\n]*" errors "${text}")
    list(LENGTH errors n)
    if(want STREQUAL "ok")
      if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
        string(APPEND failures "${shown}: want a clean build, got\n${out}${err}\n")
      endif()
    elseif(rc EQUAL 0 OR NOT n EQUAL 1 OR NOT errors MATCHES "${want}")
      string(APPEND failures "${shown}: want one error matching '${want}', got ${n}:\n${out}${err}\n")
    else()
      message(STATUS "${shown}:\n  ${errors}")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
