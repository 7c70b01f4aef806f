# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake "-DCOMPILERS=c++;..." "-DFLAGS=..." -DNM=nm -DSOURCE=tests/consumer -DINCLUDE=include
#       -DLIB=libexp2f.a -DWORK=dir [-DOTHER_COMPILERS=...] ["-DEMULATOR=..."] -P check_mixed_flags.cmake
#
# A program of two files, one built with -ffast-math and one without
# (consumer/mixed_fast.cpp, consumer/mixed_main.cpp), both calling
# exp2f_constexpr at run time, at -O0 and at -O2, with each compiler:
#
# - no object holds a symbol of exp2f.hpp or exp2f_core.hpp with external
#   linkage (global, weak or unique), except the span form of exp2f_array,
#   which carries no arithmetic: an inline function's copy compiled under
#   one file's options could otherwise be the one the linker keeps for all;
# - linked in both orders, the program gets exp2f's bits in both files;
# - a file that uses exp2f_constexpr in constant expressions alone
#   (consumer/constant_only.cpp) refers to nothing of the library.
#
# COMPILERS get FLAGS (the build's own) and run under EMULATOR; OTHER_COMPILERS
# (another compiler family on the host) get neither.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(header_symbol "exp2f_constexpr|exp2f_detail|exp2f_(main_path|evaluate|constant|call|make_scaled_table|scaled_table|table|shift|c[1-4]|tiny|big_or_special|main_limit|inf_or_nan)([^_a-z0-9]|$)")

set(n 0)
foreach(cxx IN LISTS COMPILERS OTHER_COMPILERS)
  math(EXPR n "${n} + 1")
  if(cxx IN_LIST COMPILERS)
    set(cxx_flags ${flags})
    set(emulator ${EMULATOR})
  else()
    set(cxx_flags)
    set(emulator)
  endif()
  foreach(level O0 O2)
    set(run_context "${cxx} -${level}: ")
    set(fast ${WORK}/${n}_fast_${level}.o)
    set(strict ${WORK}/${n}_main_${level}.o)
    run(${cxx} ${cxx_flags} -std=c++20 -${level} -ffast-math -I${INCLUDE} -c ${SOURCE}/mixed_fast.cpp -o ${fast})
    run(${cxx} ${cxx_flags} -std=c++20 -${level} -I${INCLUDE} -c ${SOURCE}/mixed_main.cpp -o ${strict})
    foreach(object ${fast} ${strict})
      execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
      string(REGEX REPLACE "[][;]" "_" symbols "${symbols}")  # CMake's list syntax
      string(REPLACE "\n" ";" symbols "${symbols}")
      set(external)
      foreach(line IN LISTS symbols)
        if(line MATCHES "^[0-9a-f]* [A-Zuvw] (.*)$" AND CMAKE_MATCH_1 MATCHES "${header_symbol}"
           AND NOT CMAKE_MATCH_1 MATCHES "^exp2f_array\\(std::span<")
          list(APPEND external "${line}")
        endif()
      endforeach()
      if(external)
        list(JOIN external "\n  " external)
        message(FATAL_ERROR "${run_context}${object} defines symbols of exp2f.hpp with external linkage:\n  ${external}")
      endif()
    endforeach()
    # Constant evaluation alone needs only the header: no reference to exp2f.
    set(constant ${WORK}/${n}_constant_${level}.o)
    run(${cxx} ${cxx_flags} -std=c++20 -${level} -I${INCLUDE} -c ${SOURCE}/constant_only.cpp -o ${constant})
    execute_process(COMMAND ${NM} -u ${constant} OUTPUT_VARIABLE undefined COMMAND_ERROR_IS_FATAL ANY)
    if(undefined MATCHES "exp2f")
      message(FATAL_ERROR "${run_context}constant_only.cpp refers to the library:\n${undefined}")
    endif()
    foreach(order "${fast};${strict}" "${strict};${fast}")
      set(program ${WORK}/${n}_${level}_program)
      run(${cxx} ${cxx_flags} ${order} ${LIB} -o ${program})
      list(JOIN order " " objects)
      set(run_context "${cxx}, ${objects}: ")
      run(${emulator} ${program})
    endforeach()
  endforeach()
endforeach()
