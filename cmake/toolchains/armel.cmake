# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# 32-bit ARM Linux, EABI, software floating point (Debian armel), as
# position-independent code.  Tests run under qemu-arm with the target's
# system root.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(triple arm-linux-gnueabi)
set(qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

set(CMAKE_C_FLAGS_INIT "-mfloat-abi=soft")
set(CMAKE_CXX_FLAGS_INIT "-mfloat-abi=soft")
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# The tests check that the library holds no FPU code or attributes.
set(EXP2F_CHECK_SOFT_FLOAT ON)
