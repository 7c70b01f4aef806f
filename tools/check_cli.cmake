# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DTOOL=path/to/exp2f -DVERSION=x.y.z -P check_cli.cmake
cmake_minimum_required(VERSION 3.25)
# The command line as a user meets it: each case runs the program and
# checks its exit status, its whole standard output and its standard error.
#
# A case is: arguments (comma-separated) | exit status | stdout | stderr.
# stdout and stderr are regular expressions for the whole text, empty for
# none, with "." for a '|' or ';' of the text (both separate fields).  A
# stdout of ">/dev/full" runs the case with its output going to a full
# device instead.
string(REPLACE "." "\\." version "${VERSION}")

# Help, version and errors behave alike for every command: @NAME@ stands for
# the command ("exp2f", "exp2f accuracy" ...), whose word goes before the
# arguments.
set(every_command
  "--help|0|usage: @NAME@ .--[^\n]*\n.*|"
  "-h|0|usage: @NAME@ .--[^\n]*\n.*|"
  "--help|1|>/dev/full|@NAME@: cannot write the help: [^\n]*\n"
  "--version|0|exp2f ${version}\nLicense: MIT <https://spdx.org/licenses/MIT.html>\n|"
  "--version|1|>/dev/full|@NAME@: cannot write the version: [^\n]*\n"
  "--frob|2||@NAME@: unknown option '--frob' \\(try '@NAME@ --help'\\)\n"
  "--frob=1|2||@NAME@: unknown option '--frob' [^\n]*\n"
  "--help=1|2||@NAME@: --help takes no value [^\n]*\n"
)

set(cases
  # The evaluation.
  "0.5|0|0.5 0x1p-1 0x3f000000 -> 1.4142135 0x1.6a09e6p\\+0 0x3fb504f3\n|"
  "-1,0x1p-149,inf,-inf|0|-1 -0x1p\\+0 0xbf800000 -> 0.5 0x1p-1 0x3f000000\n1e-45 0x1p-149 0x00000001 -> 1 0x1p\\+0 0x3f800000\ninf inf 0x7f800000 -> inf inf 0x7f800000\n-inf -inf 0xff800000 -> 0 0x0p\\+0 0x00000000\n|"
  "--bits,3f000000,0xC3160000|0|0.5 0x1p-1 0x3f000000 -> [^\n]* 0x3fb504f3\n-150 -0x1.2cp\\+7 0xc3160000 -> 0 0x0p\\+0 0x00000000\n|"
  "1,--bits,3f800000|0|1 0x1p\\+0 0x3f800000 -> 2 0x1p\\+1 0x40000000\n1 0x1p\\+0 0x3f800000 -> 2 0x1p\\+1 0x40000000\n|"
  "--,-1|0|-1 -0x1p\\+0 0xbf800000 -> 0.5 0x1p-1 0x3f000000\n|"
  # Read as strtof reads: leading white space skipped, nothing after the number.
  " 1,\t-1|0|1 0x1p\\+0 0x3f800000 -> 2 0x1p\\+1 0x40000000\n-1 -0x1p\\+0 0xbf800000 -> 0.5 0x1p-1 0x3f000000\n|"
  "1 |2||exp2f: not a number: '1 ' [^\n]*\n"
  " |2||exp2f: not a number: ' ' [^\n]*\n"
  "1.5x|2||exp2f: not a number: '1.5x' [^\n]*\n"
  # Beyond the range: an infinity or a zero of the number's sign, with a note.
  "1e999,-1e999,1e-999,-1e-999|0|inf inf 0x7f800000 -> inf inf 0x7f800000\n-inf -inf 0xff800000 -> 0 0x0p\\+0 0x00000000\n0 0x0p\\+0 0x00000000 -> 1 0x1p\\+0 0x3f800000\n-0 -0x0p\\+0 0x80000000 -> 1 0x1p\\+0 0x3f800000\n|exp2f: '1e999' is out of the binary32 range, read as inf\nexp2f: '-1e999' is out of the binary32 range, read as -inf\nexp2f: '1e-999' is out of the binary32 range, read as 0\nexp2f: '-1e-999' is out of the binary32 range, read as -0\n"
  "1e-45|0|1e-45 0x1p-149 0x00000001 -> 1 0x1p\\+0 0x3f800000\n|"
  # Errors come before any output.
  "1,bogus|2||exp2f: not a number: 'bogus' \\(try 'exp2f --help'\\)\n"
  "bogus|2||exp2f: not a number or a command: 'bogus' [^\n]*\n"
  "1,-x|2||exp2f: unknown option '-x' [^\n]*\n"
  "--bits,123456789|2||exp2f: not a 32-bit hex pattern: '123456789' [^\n]*\n"
  "--bits,-1|2||exp2f: not a 32-bit hex pattern: '-1' [^\n]*\n"
  "--bits=1|2||exp2f: --bits takes no value [^\n]*\n"
  "|2||exp2f: no argument given \\(try 'exp2f --help'\\)\n"
  "1|1|>/dev/full|exp2f: cannot write the output: [^\n]*\n"

  # The commands, each on a small range; progress goes to stderr.
  "accuracy,--range,3f800000:3f800fff,--threads,2|0|exp2f accuracy: 4096 inputs, patterns 0x3f800000 to 0x3f800fff, 2 threads, .*|.*"
  "accuracy,--threads|2||exp2f accuracy: --threads needs a number from 1 to 1024 \\(try 'exp2f accuracy --help'\\)\n"
  "accuracy,--threads=0|2||exp2f accuracy: --threads needs a number from 1 to 1024, not '0' [^\n]*\n"
  "accuracy,--range,5:4|2||exp2f accuracy: --range needs LO:HI, two hex patterns with LO <= HI, not '5:4' [^\n]*\n"
  "accuracy,--plot-data=|2||exp2f accuracy: --plot-data needs a file name, not '' [^\n]*\n"
  "accuracy,--json=1|2||exp2f accuracy: --json takes no value [^\n]*\n"
  "accuracy,extra|2||exp2f accuracy: unexpected argument 'extra' [^\n]*\n"
  "check,--range=3f800000:3f800fff,--threads,2|0|exp2f check: OK, 1048576 inputs \\(patterns 0x3f800000 [^\n]* to 0x3f8fffff [^\n]*\\) give the reference model's results\n[^\n]*\n|.*"
  "check,--threads,1025|2||exp2f check: --threads needs a number from 1 to 1024, not '1025' [^\n]*\n"
  "check,--range,3f800000|2||exp2f check: --range needs LO:HI, [^\n]*\n"
  "check,--model,1|2||exp2f check: unexpected argument '1' [^\n]*\n"
  "rounding,--stride,65536,--threads,2|0|every 65536-th pattern, finite x < 128. errors in ulps of 2\\^x\n\n. mode [^\n]*\n[^\n]*\n. to nearest [^\n]*\n. upward [^\n]*\n. downward [^\n]*\n. toward zero [^\n]*\n|"
  "rounding,--stride,0|2||exp2f rounding: --stride needs a number from 1 to 4294967295, not '0' [^\n]*\n"
  "rounding,--stride|2||exp2f rounding: --stride needs [^\n]*\n"
  "rounding,--threads,x|2||exp2f rounding: --threads needs a number from 1 to 1024, not 'x' [^\n]*\n"
  "rounding,-|2||exp2f rounding: unexpected argument '-' [^\n]*\n"
)
foreach(command "" accuracy check rounding)
  if(command STREQUAL "")
    set(name "exp2f")
    set(word "")
  else()
    set(name "exp2f ${command}")
    set(word "${command},")
  endif()
  foreach(case IN LISTS every_command)
    string(REPLACE "@NAME@" "${name}" case "${case}")
    list(APPEND cases "${word}${case}")
  endforeach()
endforeach()

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 args)
  list(GET fields 1 want_rc)
  list(GET fields 2 want_out)
  list(GET fields 3 want_err)
  string(REPLACE "," ";" args "${args}")
  if(want_out STREQUAL ">/dev/full")
    execute_process(COMMAND ${TOOL} ${args} RESULT_VARIABLE rc OUTPUT_FILE /dev/full ERROR_VARIABLE err)
    set(out "")
    set(want_out "")
  else()
    execute_process(COMMAND ${TOOL} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  # An empty expectation is "^$", which only empty text matches.
  if(NOT rc EQUAL want_rc OR NOT out MATCHES "^${want_out}$" OR NOT err MATCHES "^${want_err}$")
    math(EXPR failures "${failures} + 1")
    message("FAIL: exp2f ${args}\n  exit ${rc} (want ${want_rc})\n  stdout: [${out}]\n  stderr: [${err}]")
  endif()
endforeach()
list(LENGTH cases count)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of ${count} command-line cases failed")
endif()
