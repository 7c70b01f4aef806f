/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* ARM MPS2+ with the AN505 image (Cortex-M33, TrustZone): QEMU -M mps2-an505.
 * The core starts in the secure state with its vector table at 0x10000000,
 * the secure alias of the 4 MB ZBT SSRAM1; data in the secure alias of
 * SSRAM2 at 0x38000000 (2 MB). */
MEMORY
{
    FLASH (rx) : ORIGIN = 0x10000000, LENGTH = 4M
    RAM (rwx)  : ORIGIN = 0x38000000, LENGTH = 2M
}
INCLUDE sections.ld
