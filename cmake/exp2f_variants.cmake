# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# The rows of src/exp2f_variants.h, read as data (that file documents the
# row syntax), and the target's architecture in the rows' terms.  Included
# by the top-level CMakeLists.txt; the functions below may be called from
# any CMakeLists.txt of the project after it (and from a script, cmake -P,
# where exp2f_arch is none).
#
# exp2f_arch: x86_64 (x86-64 with GCC or Clang, 64-bit pointers), aarch64
# (little-endian AArch64 with GCC or Clang) or none; exp2f_config.h makes
# the same choice from the compiler's predefined macros.
#
# exp2f_variants(OUT [ARCH arch...] [NAME name] [KIND kind...] [FUSES 0|1]
#                [FIELD name|file|options|lanes|kind|arch|fuses] [FROM file]):
#   OUT = the FIELD (default name) of every row whose arch is one of ARCH
#   (default: any and exp2f_arch), with NAME that name, whose kind is one
#   of KIND (default: every kind) and, with FUSES, whose fuses is that; in
#   the rows' order, each value once.  options is one string per row.
#   FROM reads the rows of another file of the same syntax instead (a
#   test-side list, whose rows the library never compiles, such as builds
#   of its sources against an emulation of an instruction set).
# exp2f_variant_options(OUT name [ARCH arch]): the options of the row NAME
#   for ARCH (default exp2f_arch) as a list, for set_source_files_properties
#   or target_compile_options.
# exp2f_internal_names(OUT): every name of external linkage the library
#   may define beside the API, on any target: each row's entry exp2f_NAME
#   (kinds scalar, batch and lanes, of the architectures whose rows go into
#   the library, exp2f_library_archs) and the EXP2F_INTERNAL names.
include_guard(GLOBAL)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(exp2f_arch x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(exp2f_arch aarch64)
else()
  set(exp2f_arch none)
endif()
set(exp2f_library_archs any x86_64 aarch64)

set(exp2f_variants_file ${CMAKE_CURRENT_LIST_DIR}/../src/exp2f_variants.h)
cmake_path(NORMAL_PATH exp2f_variants_file)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exp2f_variants_file})
endif()
set(exp2f_variant_row_regex
    "^EXP2F_VARIANT\\(([a-z0-9_]+), ([a-z]+), ([a-z0-9_]+), \"([^\",()]*)\", \"([^\",()]*)\", ([0-9]+), ([01])\\)$")
# The rows of a file of this syntax, each checked against it.
function(exp2f_variant_rows out file)
  file(STRINGS ${file} rows REGEX "^EXP2F_VARIANT\\(")
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "${exp2f_variant_row_regex}")
      message(FATAL_ERROR "${file}: not a row of the form src/exp2f_variants.h documents: ${row}")
    endif()
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()
exp2f_variant_rows(exp2f_variant_rows ${exp2f_variants_file})
file(STRINGS ${exp2f_variants_file} exp2f_internal_rows REGEX "^EXP2F_INTERNAL\\(")

function(exp2f_variants out)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "NAME;FUSES;FIELD;FROM" "ARCH;KIND")
  set(rows ${exp2f_variant_rows})
  if(ARG_FROM)
    exp2f_variant_rows(rows ${ARG_FROM})
    if(NOT CMAKE_SCRIPT_MODE_FILE)
      set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_FROM})
    endif()
  endif()
  if(NOT ARG_ARCH)
    set(ARG_ARCH any ${exp2f_arch})
  endif()
  if(NOT ARG_FIELD)
    set(ARG_FIELD name)
  endif()
  set(index_name 1)
  set(index_kind 2)
  set(index_arch 3)
  set(index_file 4)
  set(index_options 5)
  set(index_lanes 6)
  set(index_fuses 7)
  set(values)
  foreach(row IN LISTS rows)
    string(REGEX MATCH "${exp2f_variant_row_regex}" row "${row}")
    if(NOT CMAKE_MATCH_3 IN_LIST ARG_ARCH)
      continue()
    endif()
    if(ARG_NAME AND NOT CMAKE_MATCH_1 STREQUAL ARG_NAME)
      continue()
    endif()
    if(ARG_KIND AND NOT CMAKE_MATCH_2 IN_LIST ARG_KIND)
      continue()
    endif()
    if(DEFINED ARG_FUSES AND NOT CMAKE_MATCH_7 STREQUAL ARG_FUSES)
      continue()
    endif()
    set(value "${CMAKE_MATCH_${index_${ARG_FIELD}}}")
    if(NOT value IN_LIST values)
      list(APPEND values "${value}")
    endif()
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

function(exp2f_variant_options out name)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "ARCH" "")
  if(NOT ARG_ARCH)
    set(ARG_ARCH ${exp2f_arch})
  endif()
  exp2f_variants(options ARCH any ${ARG_ARCH} NAME ${name} FIELD options)
  separate_arguments(options UNIX_COMMAND "${options}")
  set(${out} "${options}" PARENT_SCOPE)
endfunction()

function(exp2f_internal_names out)
  exp2f_variants(entries ARCH ${exp2f_library_archs} KIND scalar batch lanes)
  list(TRANSFORM entries PREPEND exp2f_)
  foreach(row IN LISTS exp2f_internal_rows)
    string(REGEX REPLACE "^EXP2F_INTERNAL\\(([a-z0-9_]+)\\)$" "\\1" name "${row}")
    list(APPEND entries ${name})
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# exp2f_fused_functions(OUT [ARCH arch]): a regular expression for the
# names, as objdump prints them, of the functions that may hold fused
# multiply-adds on ARCH (default exp2f_arch): those of the rows that fuse,
# each entry exp2f_NAME and its helpers exp2f_NAME_*, and every function
# whose name or namespace starts with the row's name without exp2f_array_
# (a mangled name's component: its length, then the name).
function(exp2f_fused_functions out)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "ARCH" "")
  if(NOT ARG_ARCH)
    set(ARG_ARCH ${exp2f_arch})
  endif()
  exp2f_variants(names ARCH any ${ARG_ARCH} FUSES 1)
  set(patterns)
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^array_" "" short ${name})
    list(APPEND patterns "exp2f_${name}([._][._a-z0-9]*)?" "[^>]*[0-9]${short}[^>]*")
  endforeach()
  list(JOIN patterns "|" regex)
  set(${out} "${regex}" PARENT_SCOPE)
endfunction()
