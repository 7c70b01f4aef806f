# cmake -DBUILD=dir -DSOURCE=dir -DWORK=dir -DGENERATOR=... -DLIBDIR=lib
#       -DCC=c-compiler -DCXX=c++-compiler -P check_consumer.cmake
#
# Installs the build into WORK/prefix, as a user would, and builds the
# consumers in SOURCE against it three ways: as a CMake project through
# find_package (static and shared), with pkg-config, and with the plain
# command line the README gives.  Each consumer checks that its calls, with
# variable and constant arguments, reach this library.
file(REMOVE_RECURSE ${WORK})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " cmd)
    message(FATAL_ERROR "failed: ${cmd}\n${out}\n${err}")
  endif()
  message(STATUS "${out}")
endfunction()
set(prefix ${WORK}/prefix)
set(env ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

# The shared library is versioned: libexp2f.so -> libexp2f.so.MAJOR -> the file.
file(GLOB sonames RELATIVE ${prefix}/${LIBDIR} ${prefix}/${LIBDIR}/libexp2f.so.*)
if(NOT sonames MATCHES "libexp2f\\.so\\.[0-9]+;libexp2f\\.so\\.[0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "expected libexp2f.so.MAJOR and libexp2f.so.MAJOR.MINOR.PATCH, found: ${sonames}")
endif()

# 1. CMake: find_package(exp2f CONFIG) from the prefix.
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX})
run(${CMAKE_COMMAND} --build ${WORK}/build)
foreach(app app_c app_cpp)
  run(${WORK}/build/${app})
  run(${env} ${WORK}/build/${app}_shared)
endforeach()

# 2. pkg-config, from the installed exp2f.pc, which finds the prefix from
#    its own location; and 3. the plain command line.
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
                        ${PKG_CONFIG} --cflags --libs exp2f
    OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
set(plain_flags -fno-builtin-exp2f -I${prefix}/include -L${prefix}/${LIBDIR} -lexp2f -lm)
foreach(way pc plain)
  run(${CC} -std=c99 ${SOURCE}/app.c ${${way}_flags} -o ${WORK}/${way}_c)
  run(${CXX} -std=c++17 ${SOURCE}/app.cpp ${${way}_flags} -o ${WORK}/${way}_cpp)
  run(${env} ${WORK}/${way}_c)
  run(${env} ${WORK}/${way}_cpp)
endforeach()
