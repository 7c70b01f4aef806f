# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DNM=nm -DLIB=libexp2f.so -DEXPECTED="sym;..." -P check_exports.cmake
# cmake -DOBJDUMP=objdump -DLIB=libexp2f.dll -DEXPECTED="sym;..." -P check_exports.cmake
# cmake -DNM=nm -DARCHIVE=ON -DLIB=libexp2f.a -DEXPECTED="sym;..." [-DIGNORE=regex] -P check_exports.cmake
# Fails unless the symbols that LIB exports are exactly EXPECTED (none if
# EXPECTED is empty): with NM, the dynamic symbols an ELF object defines;
# with OBJDUMP, the names in a PE file's export table, which `objdump -p`
# prints after "[Ordinal/Name Pointer] Table" (a file without one exports
# nothing), and that it imports no DLL of the compiler's run-time; with
# ARCHIVE, the global and weak symbols that the members of a static library
# define (any object format NM reads), but those whose names match IGNORE
# (where the library's internal names take a reserved prefix, or names of
# namespace std that the linker keeps one copy of).
if(ARCHIVE)
  execute_process(COMMAND ${NM} -g --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  set(tool ${NM})
  # Member headers ("name.o:") and blank lines aside, each line ends in a name.
  string(REGEX MATCHALL "[^\n]+ [^\n:]+\n" lines "${out}\n")
  list(TRANSFORM lines STRIP)
  list(TRANSFORM lines REPLACE "^.* " "")
  if(DEFINED IGNORE AND NOT IGNORE STREQUAL "")
    list(FILTER lines EXCLUDE REGEX "${IGNORE}")
  endif()
elseif(DEFINED OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  set(tool ${OBJDUMP})
  if(NOT out MATCHES "file format pe")
    message(FATAL_ERROR "${LIB} is not a PE file")
  endif()
  # The DLL needs the system's libraries alone: no DLL of the compiler's
  # run-time (libstdc++, libgcc, winpthread) that a user would have to ship.
  if(out MATCHES "DLL Name: ((libstdc\\+\\+|libgcc|libwinpthread)[^\n]*)")
    message(FATAL_ERROR "${LIB} imports ${CMAKE_MATCH_1}")
  endif()
  set(names)
  if(out MATCHES "\\[Ordinal/Name Pointer\\] Table\n(([ \t]+\\[[ 0-9]+\\] [^\n]*\n)*)")
    set(names "${CMAKE_MATCH_1}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${names}")
else()
  execute_process(COMMAND ${NM} -D --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  set(tool ${NM})
  string(REGEX MATCHALL "[^\n]+" lines "${out}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${tool} failed on ${LIB}")
endif()
set(found)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" sym "${line}")
  list(APPEND found ${sym})
endforeach()
list(SORT found)
set(want ${EXPECTED})
list(SORT want)
if(NOT "${found}" STREQUAL "${want}")
  message(FATAL_ERROR "${LIB} exports [${found}], expected [${want}]")
endif()
message(STATUS "${LIB} exports exactly: [${found}]")
