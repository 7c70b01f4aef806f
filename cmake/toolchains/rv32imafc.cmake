# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# Bare-metal RV32IMAFC (single-precision F, no D; ABI ilp32f, floats in FP
# registers), picolibc, on qemu-system-riscv32 -M virt.  No binary64
# hardware, so the library takes its integer evaluation.
set(EXP2F_ARCH rv32imafc)
set(EXP2F_ABI ilp32f)
include(${CMAKE_CURRENT_LIST_DIR}/riscv32-elf.cmake)
