# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake "-DCOMPILERS=cc;..." -DSOURCE=tests/consumer "-DINCLUDE=include;src" -DLIB=libexp2f.a -DWORK=dir
#       "-DLINKS=static;static-pie;lto;lto-static" ["-DEMULATOR=..."] -P check_own_names.cmake
#
# consumer/own_names.c, a program that defines every internal name of the
# library's objects on this target (src/exp2f_variants.h's) as a function
# of its own, linked with libexp2f.a by
# each C compiler in each of LINKS (the table below): every link succeeds,
# and every program gets its own functions and this library's exp2f and
# exp2f_array bits (under EMULATOR when cross compiling).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Each link: the options of the compiler driver that give it.
set(link_static -static)                          # static, not position-independent
set(link_static-pie -static-pie -fPIE)            # static-pie: the start-up code relocates the program
set(link_lto -O2 -flto)                           # link-time optimisation, libc shared
set(link_lto-static -O2 -flto -static)            # the same, static

list(TRANSFORM INCLUDE PREPEND -I OUTPUT_VARIABLE include_options)
set(n 0)
foreach(cc IN LISTS COMPILERS)
  math(EXPR n "${n} + 1")
  foreach(link IN LISTS LINKS)
    set(run_context "${cc}, ${link} link: ")
    set(program ${WORK}/${n}_${link})
    run(${cc} ${link_${link}} -std=c99 -fno-builtin-exp2f ${include_options} ${SOURCE}/own_names.c ${LIB} -o ${program})
    run(${EMULATOR} ${program})
  endforeach()
endforeach()
