# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# 64-bit RISC-V Linux (RV64GC).  GCC fuses multiply-add here by default; the
# library turns that off for itself (-ffp-contract=off), which the tests
# check. Tests run under qemu-riscv64 with the target's system root.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(triple riscv64-linux-gnu)
set(qemu qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
