# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DTOOL=readelf -DARGS=-A -DFILE=libexp2f.a "-DREQUIRE=regex" -P check_float_abi.cmake
# Every member of the archive (each "File: " of TOOL ARGS FILE) shows
# REQUIRE, the mark of the float ABI the toolchain file promises.
execute_process(COMMAND ${TOOL} ${ARGS} ${FILE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} ${ARGS} ${FILE} failed")
endif()
string(REGEX MATCHALL "File: [^\n]*" members "${out}")
string(REGEX MATCHALL "${REQUIRE}" marks "${out}")
list(LENGTH members n)
list(LENGTH marks k)
if(n EQUAL 0 OR NOT n EQUAL k)
  message(FATAL_ERROR "${FILE}: ${k} of its ${n} members show '${REQUIRE}'")
endif()
message(STATUS "${FILE}: all ${n} members show '${REQUIRE}'")
