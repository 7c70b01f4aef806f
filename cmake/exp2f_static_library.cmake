# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# The static library (libexp2f.a), included by the top-level CMakeLists.txt
# after exp2f_objects has all its sources, and exp2f_internals, the same
# objects as an archive of the build tree alone.
#
# libexp2f.a defines exactly the API (exp2f and exp2f_array) as global
# symbols, as the shared library exports them: a program may define any other
# name, exp2f_fast or exp2f_exact for one, beside it.  The library's own
# functions call each other by names of external linkage across its files,
# so the archive holds one object: its objects linked into one relocatable
# object (ld -r), in which every name but the API's is then made local
# (objcopy: on ELF every hidden symbol, which is every name not marked
# EXP2F_API; on PE/COFF, which has no visibility, the library's own names).
# The references between the files are resolved by ld -r, the indirect
# function, its resolver and the aliases stay what they were (local ones),
# and the static linker resolves them as before: in static, static-pie and
# dynamic programs alike.  The objects are machine code (-fno-lto), so the
# combined object is too, and a consumer's link-time optimisation links it
# as it is.
#
# WebAssembly's tools link relocatable objects but cannot make a symbol
# local (llvm-objcopy changes only sections of a WebAssembly file), so
# there the library's internal names take the reserved prefix
# exp2f_internal_ (exp2f_exact is exp2f_internal_exact): a program may
# define any name beside the API but those.
#
# exp2f_internals: the objects as they are, every internal name global, for
# the tests and benchmarks that call the variants directly.  It is not
# installed.
add_library(exp2f_internals STATIC $<TARGET_OBJECTS:exp2f_objects>)
set_target_properties(exp2f_internals PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(exp2f_internals PUBLIC ${PROJECT_SOURCE_DIR}/include)

# The library's names with external linkage beside the API (all targets
# together, from src/exp2f_variants.h; a target defines those it uses), for
# the reserved prefix; static_exports fails on a target whose archive shows
# one not listed.
exp2f_internal_names(exp2f_internal_names)

if(CMAKE_SYSTEM_NAME STREQUAL "WASI" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" OR NOT CMAKE_OBJCOPY)
  set(EXP2F_INTERNAL_PREFIX exp2f_internal_)
  foreach(name IN LISTS exp2f_internal_names)
    string(REGEX REPLACE "^exp2f_" "${EXP2F_INTERNAL_PREFIX}" prefixed ${name})
    target_compile_definitions(exp2f_objects PRIVATE ${name}=${prefixed})
  endforeach()
  add_library(exp2f_static STATIC $<TARGET_OBJECTS:exp2f_objects>)
else()
  set(EXP2F_INTERNAL_PREFIX "")
  if(WIN32)
    # PE/COFF: the library's own names, every exp2f_* but exp2f_array (a
    # negated pattern first, so that it is left alone).  The standard
    # library's inline functions that an unoptimised build leaves in COMDAT
    # sections stay global, so that the linker can keep one copy of each;
    # and -mcmodel=small lets the compiler refer to the variants directly,
    # not through the .refptr.NAME entries in COMDAT sections that the
    # default model makes, which a program's own entry of the same name
    # could replace.
    target_compile_options(exp2f_objects PRIVATE -mcmodel=small)
    set(exp2f_localize --wildcard --localize-symbol=!exp2f_array --localize-symbol=exp2f_*)
    set(exp2f_group_option)
  else()
    # ELF: every hidden name.  The section groups (COMDAT: the inline
    # functions an unoptimised build leaves out of line, the i686 PIC
    # thunks) become ordinary sections first, so that each local copy stays
    # in the object rather than giving way to a program's copy of the same
    # group, which would leave its references pointing into a discarded
    # section.
    set(exp2f_localize --localize-hidden)
    set(exp2f_group_option -Wl,--force-group-allocation)
  endif()
  # ld -r through the compiler driver, with the machine options (-m...) of
  # the build's flags, which choose the ABI and with it the linker's
  # emulation (RV32 with a toolchain whose default is RV64), and none of its
  # other flags (a C library's --specs may name a linker script); no
  # start-up files or libraries.
  separate_arguments(exp2f_relocatable_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
  list(FILTER exp2f_relocatable_flags INCLUDE REGEX "^-m")
  if(CMAKE_CXX_COMPILER_TARGET AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(PREPEND exp2f_relocatable_flags --target=${CMAKE_CXX_COMPILER_TARGET})
  endif()
  set(exp2f_combined ${PROJECT_BINARY_DIR}/exp2f_static/exp2f${CMAKE_CXX_OUTPUT_EXTENSION})
  add_custom_command(OUTPUT ${exp2f_combined}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/exp2f_static
      COMMAND ${CMAKE_CXX_COMPILER} ${exp2f_relocatable_flags} -r -nostdlib ${exp2f_group_option} -o ${exp2f_combined}.linked
              $<TARGET_OBJECTS:exp2f_objects>
      COMMAND ${CMAKE_OBJCOPY} ${exp2f_localize} ${exp2f_combined}.linked ${exp2f_combined}
      COMMAND ${CMAKE_COMMAND} -E rm -f ${exp2f_combined}.linked
      DEPENDS exp2f_objects $<TARGET_OBJECTS:exp2f_objects>
      COMMENT "Linking the library's objects into one, its internal names local"
      COMMAND_EXPAND_LISTS VERBATIM)
  add_library(exp2f_static STATIC ${exp2f_combined})
  set_source_files_properties(${exp2f_combined} PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
  set_target_properties(exp2f_static PROPERTIES LINKER_LANGUAGE CXX)
endif()
