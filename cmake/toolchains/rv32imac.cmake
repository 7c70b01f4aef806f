# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# Bare-metal RV32IMAC (no FPU, soft-float ABI ilp32), picolibc, on
# qemu-system-riscv32 -M virt: the integer evaluation.
set(EXP2F_ARCH rv32imac)
set(EXP2F_ABI ilp32)
include(${CMAKE_CURRENT_LIST_DIR}/riscv32-elf.cmake)
