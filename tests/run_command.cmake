# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# run(COMMAND ARGS...): runs a command from a cmake -P script, prints its
# output, and stops the script with the command line, its output and its
# errors if it fails.  A script may set run_context to a prefix for the
# failure message (the configuration being tried).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " cmd)
    message(FATAL_ERROR "${run_context}failed: ${cmd}\n${out}\n${err}")
  endif()
  message(STATUS "${out}")
endfunction()
