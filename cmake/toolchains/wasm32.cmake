# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# WebAssembly (wasm32) with WASI: Clang 14 with Debian's wasi-libc and
# libc++ for wasm32 (which this Clang finds by itself), linked by wasm-ld.
# Test programs run under Node's WASI through cmake/runners/wasi.mjs.  There
# are no shared libraries and no threads.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/../platform)

set(triple wasm32-wasi)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_AR llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib-14 CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(EXP2F_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${EXP2F_NODE} --experimental-wasi-unstable-preview1 ${CMAKE_CURRENT_LIST_DIR}/../runners/wasi.mjs)
