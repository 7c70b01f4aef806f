# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# Bare-metal Cortex-M33 with its single-precision FPU (ARMv8-M Mainline,
# FPv5-SP-D16) and the hard-float ABI, newlib: the ARM MPS2+ board with the
# AN505 image, run in the secure state on qemu-system-arm -M mps2-an505 with
# semihosting.  No binary64 hardware: the integer evaluation.
set(EXP2F_CPU cortex-m33)
set(EXP2F_FPU fpv5-sp-d16)
set(EXP2F_FLOAT_ABI hard)
set(EXP2F_BOARD mps2-an505)
include(${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake)
