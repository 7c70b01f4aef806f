# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# Bare-metal Cortex-M0 (ARMv6-M, Thumb, no FPU) with newlib: the BBC
# micro:bit, run on qemu-system-arm -M microbit with semihosting.
set(EXP2F_CPU cortex-m0)
set(EXP2F_FLOAT_ABI soft)
set(EXP2F_BOARD microbit)
include(${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake)
