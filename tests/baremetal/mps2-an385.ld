/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* ARM MPS2 with the AN385 image (Cortex-M3): QEMU -M mps2-an385.  Code in
 * the 4 MB SSRAM1 at 0, data in the 4 MB SSRAM2 at 0x20000000. */
MEMORY
{
    FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 4M
    RAM (rwx)  : ORIGIN = 0x20000000, LENGTH = 4M
}
INCLUDE sections.ld
