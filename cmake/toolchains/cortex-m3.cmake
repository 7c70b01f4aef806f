# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# Bare-metal Cortex-M3 (ARMv7-M, Thumb-2, no FPU) with newlib: the ARM
# MPS2 board with the AN385 image, run on qemu-system-arm -M mps2-an385
# with semihosting.
set(EXP2F_CPU cortex-m3)
set(EXP2F_FLOAT_ABI soft)
set(EXP2F_BOARD mps2-an385)
include(${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake)
