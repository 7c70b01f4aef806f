/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* ARM MPS2 with the AN386 image (Cortex-M4): QEMU -M mps2-an386, the
 * memory map of the AN385. */
INCLUDE mps2-an385.ld
