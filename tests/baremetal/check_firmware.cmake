# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DCC=... "-DC_FLAGS=..." "-DLINK_OPTIONS=...;..." -DARCHIVE=libexp2f.a
#       -DNM=... -DINCLUDE=dir "-DSOURCES=firmware.c;..." -DWORK=dir
#       "-DEMULATOR=qemu-system-...;..." -P check_firmware.cmake
# The library as firmware uses it, from C alone:
#  1. every symbol the archive leaves undefined is one of the compiler's own
#     helper routines (defined in the libgcc the C driver links), so that it
#     links without a C++ library or anything else;
#  2. a C program built and linked by the C compiler driver alone against
#     the archive runs on the board and gets this library's bits.
separate_arguments(flags UNIX_COMMAND "${C_FLAGS}")
execute_process(COMMAND ${CC} ${flags} -print-libgcc-file-name
    OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS "${libgcc}")
  message(FATAL_ERROR "${CC} -print-libgcc-file-name failed")
endif()
function(symbols out)
  execute_process(COMMAND ${NM} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} ${ARGN} failed")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  list(FILTER lines EXCLUDE REGEX ":$")  # the members' names
  list(TRANSFORM lines REPLACE "^.* " "")
  list(REMOVE_DUPLICATES lines)
  set(${out} ${lines} PARENT_SCOPE)
endfunction()
symbols(undefined -u ${ARCHIVE})
symbols(defined --defined-only ${ARCHIVE})
symbols(helpers --defined-only ${libgcc})
list(REMOVE_ITEM undefined ${defined} ${helpers})
if(undefined)
  message(FATAL_ERROR "${ARCHIVE} needs symbols that are not the compiler's helper routines: ${undefined}")
endif()

file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CC} ${flags} -O2 -std=c99 -Wall -Wextra -Werror -fno-builtin-exp2f -I${INCLUDE}
                        ${SOURCES} ${ARCHIVE} ${LINK_OPTIONS} -o ${WORK}/firmware.elf
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the C program did not build with ${CC} alone")
endif()
# (picolibc writes stdout to the semihosting console's error stream)
execute_process(COMMAND ${EMULATOR} ${WORK}/firmware.elf TIMEOUT 60 RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "PASSED")
  message(FATAL_ERROR "the C program failed on the board (exit status ${rc})")
endif()
