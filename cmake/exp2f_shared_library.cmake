# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# The shared library (libexp2f.so, or libexp2f.dll with its import library),
# included by the top-level CMakeLists.txt after exp2f_objects has all its
# sources.  Two things about it are not what CMake does by default, and
# both are here with their reasons.

if(WIN32)
  # A DLL exports the functions its objects mark __declspec(dllexport)
  # (EXP2F_API with EXP2F_BUILDING_DLL), and every function when none is
  # marked; those marks would also make a program that links the static
  # library export them.  So the DLL compiles the same sources with the
  # same options into objects of its own.
  get_target_property(exp2f_sources exp2f_objects SOURCES)
  add_library(exp2f_dll_objects OBJECT ${exp2f_sources})
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES COMPILE_FEATURES)
    set_property(TARGET exp2f_dll_objects PROPERTY ${property} $<TARGET_PROPERTY:exp2f_objects,${property}>)
  endforeach()
  target_compile_definitions(exp2f_dll_objects PRIVATE EXP2F_BUILDING_DLL)
  set_target_properties(exp2f_dll_objects PROPERTIES CXX_EXTENSIONS OFF)
  add_library(exp2f_shared SHARED $<TARGET_OBJECTS:exp2f_dll_objects>)
else()
  add_library(exp2f_shared SHARED $<TARGET_OBJECTS:exp2f_objects>)
endif()

# The shared library needs no C++ runtime; link it as C so that none is
# pulled in, keep symbols of static helper archives (libgcc's soft-float
# routines on targets without an FPU) out of the dynamic symbol table, and
# export exactly the symbols marked EXP2F_API.
set_target_properties(exp2f_shared PROPERTIES
    EXPORT_NAME shared
    LINKER_LANGUAGE C
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE AND NOT WIN32)
  target_link_options(exp2f_shared PRIVATE LINKER:--exclude-libs,ALL LINKER:--as-needed LINKER:-z,defs)
  # Exactly the API in the dynamic symbol table, unversioned: the inline
  # functions of the C++ library that an unoptimised build keeps out of line
  # (namespace std, which libstdc++ declares with default visibility) would
  # otherwise be exported beside it.
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/exp2f.map CONTENT "{\n  global: exp2f; exp2f_array;\n  local: *;\n};\n")
  target_link_options(exp2f_shared PRIVATE LINKER:--version-script=${PROJECT_BINARY_DIR}/exp2f.map)
  set_property(TARGET exp2f_shared APPEND PROPERTY LINK_DEPENDS ${PROJECT_BINARY_DIR}/exp2f.map)
  # The compiler drivers link start-up code that sets flush-to-zero and
  # denormals-are-zero for the whole process (crtfastmath.o) when the link
  # line holds -ffast-math, -funsafe-math-optimizations or -Ofast, as a
  # parent project's CMAKE_C_FLAGS or linker flags (of any configuration)
  # may.  These options, at the end of the rule that links C shared
  # libraries in the including directory (the top level, which links no
  # other), come after all of those and cancel them: a later -fno-...
  # cancels the option, a later -O replaces -Ofast (the objects are machine
  # code, so -O changes nothing else at this link).
  # check_startup_files.cmake then refuses a library that still holds such
  # code, whatever put it there.
  string(APPEND CMAKE_C_CREATE_SHARED_LIBRARY " -fno-fast-math -fno-unsafe-math-optimizations -O2")
  add_custom_command(TARGET exp2f_shared POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIB=$<TARGET_FILE:exp2f_shared>
              -P ${CMAKE_CURRENT_LIST_DIR}/check_startup_files.cmake
      VERBATIM)
endif()
add_library(exp2f::shared ALIAS exp2f_shared)
