# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# Common part of the bare-metal Cortex-M toolchain files, which set
# EXP2F_CPU (the -mcpu value) and EXP2F_BOARD (the QEMU machine, and the
# linker script tests/baremetal/${EXP2F_BOARD}.ld), and for a core with an
# FPU EXP2F_FPU (the -mfpu value) and EXP2F_FLOAT_ABI (hard or softfp; soft
# when not set).  The float ABI is part of the archive: code built for
# another one does not link with it.  Thumb, newlib; test programs print
# and exit through semihosting.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
if(NOT DEFINED EXP2F_FLOAT_ABI)
  set(EXP2F_FLOAT_ABI soft)
endif()
set(exp2f_target_flags "-mcpu=${EXP2F_CPU} -mthumb -mfloat-abi=${EXP2F_FLOAT_ABI}")
if(DEFINED EXP2F_FPU)
  string(APPEND exp2f_target_flags " -mfpu=${EXP2F_FPU}")
endif()
set(CMAKE_C_FLAGS_INIT "${exp2f_target_flags}")
set(CMAKE_CXX_FLAGS_INIT "${exp2f_target_flags} -fno-exceptions -fno-rtti")
# Executables need the board's startup code and linker script (which only
# the tests add), so CMake's own checks build static libraries instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-system-arm -M ${EXP2F_BOARD} -cpu ${EXP2F_CPU}
    -display none -monitor none -serial none
    -semihosting-config enable=on,target=native -kernel)
