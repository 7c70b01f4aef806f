# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# Bare-metal Cortex-M7 with its double-precision FPU (ARMv7E-M, FPv5-D16)
# and the hard-float ABI, newlib: the ARM MPS2 board with the AN500 image,
# run on qemu-system-arm -M mps2-an500 with semihosting.  Binary64 in
# hardware: the floating-point evaluation.
set(EXP2F_CPU cortex-m7)
set(EXP2F_FPU fpv5-d16)
set(EXP2F_FLOAT_ABI hard)
set(EXP2F_BOARD mps2-an500)
include(${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake)
