# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# Bare-metal Cortex-M4 with its single-precision FPU (ARMv7E-M, FPv4-SP-D16)
# and the hard-float ABI, newlib: the ARM MPS2 board with the AN386 image,
# run on qemu-system-arm -M mps2-an386 with semihosting.  No binary64
# hardware, so the library takes its integer evaluation.
set(EXP2F_CPU cortex-m4)
set(EXP2F_FPU fpv4-sp-d16)
set(EXP2F_FLOAT_ABI hard)
set(EXP2F_BOARD mps2-an386)
include(${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake)
