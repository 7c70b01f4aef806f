# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# cmake -DDOC=docs/targets.md -DSOURCE=dir -DWORK=dir -P check_board_toolchains.cmake
#
# The toolchain files that docs/targets.md gives for building on your own
# board (its ```cmake blocks that start with "# board.cmake:"), written out
# exactly as shown, and the RISC-V one with -ffreestanding in place of
# picolibc's --specs: each must configure and build libexp2f.a with the
# commands the page gives.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/run_command.cmake)
file(REMOVE_RECURSE ${WORK})
file(READ ${DOC} doc)
string(REGEX MATCHALL "\n  ```cmake\n  # board\\.cmake:[^`]*\n  ```" blocks "${doc}")
list(LENGTH blocks n)
if(NOT n EQUAL 2)
  message(FATAL_ERROR "${DOC}: want 2 board.cmake blocks, found ${n}")
endif()
set(files)
set(i 0)
foreach(block IN LISTS blocks)
  string(REGEX REPLACE "^\n  ```cmake\n" "" block "${block}")
  string(REGEX REPLACE "\n  ```$" "\n" block "${block}")
  string(REGEX REPLACE "(^|\n)  " "\\1" block "${block}")
  math(EXPR i "${i} + 1")
  file(WRITE ${WORK}/board${i}.cmake "${block}")
  list(APPEND files ${WORK}/board${i}.cmake)
  if(block MATCHES "--specs=picolibc\\.specs")
    string(REPLACE "--specs=picolibc.specs" "-ffreestanding" block "${block}")
    file(WRITE ${WORK}/board${i}_freestanding.cmake "${block}")
    list(APPEND files ${WORK}/board${i}_freestanding.cmake)
  endif()
endforeach()
foreach(toolchain IN LISTS files)
  get_filename_component(name ${toolchain} NAME_WE)
  file(READ ${toolchain} text)
  set(run_context "${name}.cmake:\n${text}\n")
  run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build/${name} --toolchain ${toolchain} -DCMAKE_BUILD_TYPE=Release)
  run(${CMAKE_COMMAND} --build ${WORK}/build/${name} --target exp2f_static)
  if(NOT EXISTS ${WORK}/build/${name}/libexp2f.a)
    message(FATAL_ERROR "${run_context}no libexp2f.a")
  endif()
endforeach()
list(LENGTH files n)
message(STATUS "${n} toolchain files build libexp2f.a")
