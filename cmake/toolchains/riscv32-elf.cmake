# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# Common part of the bare-metal 32-bit RISC-V toolchain files, which set
# EXP2F_ARCH (-march) and EXP2F_ABI (-mabi: ilp32 for soft float, ilp32f
# with F, ilp32d with D; it is part of the archive, as on ARM).  Debian's
# riscv64-unknown-elf GCC (multilib, rv32 included) with picolibc and no C++
# library; test programs run on qemu-system-riscv32 -M virt (RAM at
# 0x80000000, linker script tests/baremetal/virt.ld), print and exit through
# semihosting.  picolibc's start-up code enables the FPU where there is one.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR riscv32)
set(EXP2F_BOARD virt)

set(CMAKE_C_COMPILER riscv64-unknown-elf-gcc)
set(CMAKE_CXX_COMPILER riscv64-unknown-elf-g++)
set(exp2f_target_flags "-march=${EXP2F_ARCH} -mabi=${EXP2F_ABI} --specs=picolibc.specs")
set(CMAKE_C_FLAGS_INIT "${exp2f_target_flags}")
set(CMAKE_CXX_FLAGS_INIT "${exp2f_target_flags} -fno-exceptions -fno-rtti")
# There is no libstdc++ for the g++ driver to add: C++ programs (the tests,
# which need nothing of it) are linked with the C driver.
set(CMAKE_CXX_LINK_EXECUTABLE
    "${CMAKE_C_COMPILER} <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
# Executables need the board's linker script (which only the tests add), so
# CMake's own checks build static libraries instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-system-riscv32 -M virt -bios none
    -display none -monitor none -serial none
    -semihosting-config enable=on,target=native -kernel)
