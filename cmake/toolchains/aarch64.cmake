# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# 64-bit ARM Linux.  GCC fuses multiply-add here by default; the library
# turns that off for itself (-ffp-contract=off), which the tests check.
# Tests run under qemu-aarch64 with the target's system root.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)
set(qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
