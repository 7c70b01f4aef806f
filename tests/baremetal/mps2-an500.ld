/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* ARM MPS2 with the AN500 image (Cortex-M7): QEMU -M mps2-an500, the
 * memory map of the AN385. */
INCLUDE mps2-an385.ld
