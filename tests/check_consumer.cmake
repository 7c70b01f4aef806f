# cmake -DBUILD=dir -DSOURCE=dir -DWORK=dir -DGENERATOR=... -DLIBDIR=... -DTESTS=dir
#       -DC_COMPILER=... -DCXX_COMPILER=... -DC_FLAGS=... -DCXX_FLAGS=... -DLINK_FLAGS=... -DIPO=ON|OFF
#       -P check_consumer.cmake
# Installs the build into WORK/prefix, then configures, builds and runs the
# consumer project against it, with the compilers, flags and link-time
# optimisation of the build (a static library built with LTO holds the
# compiler's intermediate code, which only that compiler links).
file(REMOVE_RECURSE ${WORK})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  message(STATUS "${out}")
endfunction()
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${WORK}/prefix
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=${IPO} -DEXP2F_TEST_SOURCE_DIR=${TESTS})
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${WORK}/build/app)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${WORK}/prefix/${LIBDIR} ${WORK}/build/app_shared)
if(EXISTS ${WORK}/build/app_fast_math)
  run(${WORK}/build/app_fast_math)
endif()
