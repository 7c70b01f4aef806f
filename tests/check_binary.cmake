# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DTOOL=objdump "-DARGS=-d" -DFILE=libexp2f.so -DREQUIRE=regex
#       -DFORBID=regex -DWHAT="description" [-DEXCEPT=regex] -P check_binary.cmake
# Runs TOOL ARGS FILE and fails if a line of its output matches FORBID, or
# if no line matches REQUIRE (so that an empty or unexpected listing cannot
# pass).  Used with the target's readelf and objdump on the built library.
# -DALLOW_IN=regex exempts the functions of an objdump -d listing whose
# whole name matches it (from its "<name>:" line to the blank line that
# ends it; a function with aliases appears under one of its names): the
# functions allowed to hold what FORBID names.
execute_process(COMMAND ${TOOL} ${ARGS} ${FILE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} ${ARGS} ${FILE} failed")
endif()
if(NOT out MATCHES "${REQUIRE}")
  message(FATAL_ERROR "${TOOL} ${ARGS} ${FILE}: no line matches '${REQUIRE}'; is this the right file and tool?")
endif()
if(ALLOW_IN)
  string(REGEX REPLACE "[][;]" "_" out "${out}")
  string(REPLACE "\n\n" ";" blocks "${out}")
  set(out "")
  foreach(block IN LISTS blocks)
    if(NOT block MATCHES "^[0-9a-f]+ <(${ALLOW_IN})>:")
      string(APPEND out "${block}\n")
    endif()
  endforeach()
endif()
string(REGEX MATCHALL "[^\n]*(${FORBID})[^\n]*" bad "${out}")
if(bad)
  list(LENGTH bad n)
  list(SUBLIST bad 0 10 shown)
  list(JOIN shown "\n  " shown)
  message(FATAL_ERROR "${FILE}: ${n} lines show ${WHAT}:\n  ${shown}")
endif()
message(STATUS "${FILE}: no ${WHAT}")
