# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DROW=name -DSOURCE=dir -DWORK=dir -DGENERATOR=... -DC_COMPILER=... -DCXX_COMPILER=...
#       -DNM=nm -DOBJDUMP=objdump -DDLOPEN=path/to/test_dlopen "-DFUSED_FUNCTIONS=regex" -P check_parent.cmake
#
# One consumer configuration of the table below: the project in
# consumer/parent builds exp2f with add_subdirectory under the row's global
# flags (x86-64, GCC or Clang), and then
#   - its self-checks give the committed bits from exp2f and exp2f_array,
#     against the static and the shared library (unless the processor here
#     cannot run the code the flags ask for);
#   - libexp2f.so holds no start-up code that changes the FP environment,
#     and the dlopen program (built without the row's flags) finds the
#     control register unchanged after loading it, and this library's bits;
#   - neither the library nor the consumer linked with it statically (under
#     link-time optimisation in the ipo row) holds a fused multiply-add
#     outside the functions of the variants that fuse (FUSED_FUNCTIONS:
#     the scalar routine's exp2f_fast and exp2f_fast_avx512 and their parts
#     for results below 2^-126, and the batch routine's AVX-512 and
#     AVX2-with-FMA kernels, src/exp2f_variants.h), and the
#     exact steps are a function of their own there; libexp2f.a holds machine code,
#     not intermediate code that the consumer's link-time optimisation could
#     inline and recompile.
cmake_minimum_required(VERSION 3.25)
set(rows
  # name | CMAKE_C_FLAGS | CMAKE_CXX_FLAGS | CMAKE_SHARED_LINKER_FLAGS | IPO | needs
  "native|-O3 -march=native|-O3 -march=native||OFF|"
  "avx512|-O2 -march=x86-64-v3 -mfma -mavx512f|-O2 -march=x86-64-v3 -mfma -mavx512f||OFF|avx512f"
  "fast-math|-ffast-math|-ffast-math|-Ofast|OFF|"
  "ipo|-O2 -march=x86-64-v3 -mfma -flto|-O2 -march=x86-64-v3 -mfma -flto||ON|avx2"
)
set(found OFF)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  if(name STREQUAL ROW)
    list(GET fields 1 c_flags)
    list(GET fields 2 cxx_flags)
    list(GET fields 3 shared_flags)
    list(GET fields 4 ipo)
    list(GET fields 5 needs)
    set(found ON)
  endif()
endforeach()
if(NOT found)
  message(FATAL_ERROR "no row '${ROW}' in check_parent.cmake")
endif()

set(run_context "${ROW}: ")
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/consumer/parent -B ${WORK} -G ${GENERATOR}
    -DEXP2F_SOURCE_DIR=${SOURCE} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${c_flags}" "-DCMAKE_CXX_FLAGS=${cxx_flags}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${shared_flags}" -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=${ipo})
run(${CMAKE_COMMAND} --build ${WORK})

file(GLOB shared ${WORK}/exp2f/libexp2f.so.*.*.*)
run(${CMAKE_COMMAND} -DNM=${NM} -DLIB=${shared} -P ${SOURCE}/cmake/check_startup_files.cmake)
set(fused "\tvf(n)?m(add|sub)")
# FUSED_FUNCTIONS: the functions that may fuse, as objdump names them
# (those of the rows of src/exp2f_variants.h that fuse).
foreach(file ${shared} ${WORK}/app_c ${WORK}/portable_static)
  run(${CMAKE_COMMAND} -DTOOL=${OBJDUMP} -DARGS=-d -DFILE=${file} "-DREQUIRE=<exp2f_exact>:" "-DFORBID=${fused}"
      "-DALLOW_IN=${FUSED_FUNCTIONS}"
      "-DWHAT=fused multiply-add" -P ${SOURCE}/tests/check_binary.cmake)
endforeach()
# The static library holds machine code alone, never a compiler's
# intermediate code, which link-time optimisation would inline into the
# consumer and recompile under its flags (GCC's .gnu.lto_ sections; LLVM
# bitcode, which objdump does not read).
run(${CMAKE_COMMAND} -DTOOL=${OBJDUMP} -DARGS=-h -DFILE=${WORK}/exp2f/libexp2f.a "-DREQUIRE=exp2f\\.o[^\n]*file format"
    "-DFORBID=\\.gnu\\.lto_|\\.llvmbc" "-DWHAT=link-time optimisation's intermediate code" -P ${SOURCE}/tests/check_binary.cmake)
run(${DLOPEN} ${shared})

set(can_run ON)
if(needs)
  file(READ /proc/cpuinfo cpuinfo)
  if(NOT cpuinfo MATCHES "[ \t]${needs}[ \n]")
    set(can_run OFF)
    message(STATUS "${ROW}: this processor has no ${needs}; the programs were built, not run")
  endif()
endif()
if(can_run)
  foreach(program portable_static portable_shared app_c)
    run(${WORK}/${program})
  endforeach()
endif()
