# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DBUILD=dir -DSOURCE=dir -DWORK=dir -DGENERATOR=... -DLIBDIR=... -DTESTS=dir
#       -DC_COMPILER=... -DCXX_COMPILER=... -DC_FLAGS=... -DCXX_FLAGS=... -DLINK_FLAGS=... -DIPO=ON|OFF
#       -P check_consumer.cmake
#
# Installs the build into WORK/prefix, as a user would, and builds the
# consumers in SOURCE against it three ways: as a CMake project through
# find_package (static and shared), with pkg-config, and with the plain
# command line the README gives.  Each consumer checks that its calls, with
# variable and constant arguments, reach this library.  The consumers use
# the build's compilers, flags and link-time optimisation (a static library
# built with LTO holds the compiler's intermediate code, which only that
# compiler links).
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
set(prefix ${WORK}/prefix)
set(env ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})

# The license travels with the installed tree: share/doc/exp2f/LICENSE, and
# exp2f.pc's License field.
if(NOT EXISTS ${prefix}/share/doc/exp2f/LICENSE)
  message(FATAL_ERROR "the install has no share/doc/exp2f/LICENSE")
endif()
file(STRINGS ${prefix}/${LIBDIR}/pkgconfig/exp2f.pc pc_license REGEX "^License: ")
if(NOT pc_license STREQUAL "License: MIT")
  message(FATAL_ERROR "exp2f.pc: expected \"License: MIT\", found \"${pc_license}\"")
endif()

# The shared library is versioned: libexp2f.so -> libexp2f.so.MAJOR -> the file.
file(GLOB sonames RELATIVE ${prefix}/${LIBDIR} ${prefix}/${LIBDIR}/libexp2f.so.*)
if(NOT sonames MATCHES "libexp2f\\.so\\.[0-9]+;libexp2f\\.so\\.[0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "expected libexp2f.so.MAJOR and libexp2f.so.MAJOR.MINOR.PATCH, found: ${sonames}")
endif()

# 1. CMake: find_package(exp2f CONFIG) from the prefix.
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}"
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=${IPO} -DEXP2F_TEST_SOURCE_DIR=${TESTS})
run(${CMAKE_COMMAND} --build ${WORK}/build)
foreach(app app_c app_cpp)
  run(${WORK}/build/${app})
  run(${env} ${WORK}/build/${app}_shared)
endforeach()
run(${WORK}/build/app_hpp)
if(EXISTS ${WORK}/build/app_fast_math)
  run(${WORK}/build/app_fast_math)
endif()

# 2. pkg-config, from the installed exp2f.pc, which finds the prefix from
#    its own location; and 3. the plain command line.  Both link the shared
#    library, as -lexp2f does when both are installed.
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
                        ${PKG_CONFIG} --cflags --libs exp2f
    OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
set(plain_flags -fno-builtin-exp2f -I${prefix}/include -L${prefix}/${LIBDIR} -lexp2f -lm)
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS} ${LINK_FLAGS}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${LINK_FLAGS}")
foreach(way pc plain)
  run(${C_COMPILER} ${c_flags} -std=c99 ${SOURCE}/app.c ${${way}_flags} -o ${WORK}/${way}_c)
  run(${CXX_COMPILER} ${cxx_flags} -std=c++17 ${SOURCE}/app.cpp ${${way}_flags} -o ${WORK}/${way}_cpp)
  run(${CXX_COMPILER} ${cxx_flags} -std=c++20 ${SOURCE}/app_hpp.cpp ${${way}_flags} -o ${WORK}/${way}_hpp)
  run(${env} ${WORK}/${way}_c)
  run(${env} ${WORK}/${way}_cpp)
  run(${env} ${WORK}/${way}_hpp)
endforeach()
