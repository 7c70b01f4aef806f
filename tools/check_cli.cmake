# cmake -DTOOL=path/to/exp2f -P check_cli.cmake
cmake_minimum_required(VERSION 3.25)
# The command line as a user meets it: each case runs the tool and checks
# its exit status, its whole standard output and its standard error.
set(cases
  # arguments (comma-separated) | exit status | stdout | stderr, both
  # regular expressions for the whole text, empty for none
  "0.5|0|0.5 0x1p-1 0x3f000000 -> 1.4142135 0x1.6a09e6p\\+0 0x3fb504f3\n|"
  "-1,0x1p-149,inf|0|-1 -0x1p\\+0 0xbf800000 -> 0.5 0x1p-1 0x3f000000\n1e-45 0x1p-149 0x00000001 -> 1 0x1p\\+0 0x3f800000\ninf inf 0x7f800000 -> inf inf 0x7f800000\n|"
  "--bits,3f000000,0xC3160000|0|0.5 0x1p-1 0x3f000000 -> [^\n]* 0x3fb504f3\n-150 -0x1.2cp\\+7 0xc3160000 -> 0 0x0p\\+0 0x00000000\n|"
  "--,-1|0|-1 -0x1p\\+0 0xbf800000 -> 0.5 0x1p-1 0x3f000000\n|"
  "1,bogus|2||exp2f: not a number: 'bogus' [^\n]*\n"
  "1.5x|2||exp2f: not a number: '1.5x' [^\n]*\n"
  "--frob,1|2||exp2f: unknown option '--frob' [^\n]*\n"
  "--bits,123456789|2||exp2f: not a 32-bit hex pattern: '123456789' [^\n]*\n"
  "|2||exp2f: no argument given [^\n]*\n"
  "--help|0|usage: exp2f .*|"
  "1,--bits,3f800000|0|1 0x1p\\+0 0x3f800000 -> 2 0x1p\\+1 0x40000000\n1 0x1p\\+0 0x3f800000 -> 2 0x1p\\+1 0x40000000\n|"
  "1e999,-1e-999,1e-45|0|inf inf 0x7f800000 -> inf inf 0x7f800000\n-0 -0x0p\\+0 0x80000000 -> 1 0x1p\\+0 0x3f800000\n1e-45 0x1p-149 0x00000001 -> 1 0x1p\\+0 0x3f800000\n|exp2f: '1e999' is out of the binary32 range, read as inf\nexp2f: '-1e-999' is out of the binary32 range, read as 0\n"
)
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 args)
  list(GET fields 1 want_rc)
  list(GET fields 2 want_out)
  list(GET fields 3 want_err)
  string(REPLACE "," ";" args "${args}")
  execute_process(COMMAND ${TOOL} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # An empty expectation is "^$", which only empty text matches.
  if(NOT rc EQUAL want_rc OR NOT out MATCHES "^${want_out}$" OR NOT err MATCHES "^${want_err}$")
    math(EXPR failures "${failures} + 1")
    message("FAIL: exp2f ${args}\n  exit ${rc} (want ${want_rc})\n  stdout: [${out}]\n  stderr: [${err}]")
  endif()
endforeach()
# Output that cannot be written (a full disk) is an error, help and
# version included.
foreach(args "1" "--help" "--version")
  execute_process(COMMAND ${TOOL} ${args} RESULT_VARIABLE rc OUTPUT_FILE /dev/full ERROR_VARIABLE err)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "^exp2f: cannot write [^\n]*\n$")
    math(EXPR failures "${failures} + 1")
    message("FAIL: exp2f ${args} >/dev/full\n  exit ${rc} (want 1)\n  stderr: [${err}]")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} command-line cases failed")
endif()
