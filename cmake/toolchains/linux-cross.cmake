# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# The part that every Linux cross target under qemu-user shares, included
# by its own toolchain file after it sets CMAKE_SYSTEM_PROCESSOR, triple
# (the GNU triplet of Debian's cross compilers, whose system root is
# /usr/${triple}) and qemu (the qemu-user program).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /usr/${triple})
