/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* QEMU's RISC-V virt machine (qemu-system-riscv32 -M virt -bios none): RAM
 * from 0x80000000, where -kernel loads the program and the hart starts.
 * The first 4 MB hold code and constants, the next 4 MB data, heap and
 * stack; the layout is picolibc's own. */
__flash = 0x80000000;
__flash_size = 4M;
__ram = 0x80400000;
__ram_size = 4M;
INCLUDE picolibc.ld
