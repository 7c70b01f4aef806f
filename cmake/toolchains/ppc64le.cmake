# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# 64-bit POWER Linux, little-endian (POWER8 and later).  GCC fuses multiply-
# add here by default; the library turns that off for itself (-ffp-
# contract=off), which the tests check. Tests run under qemu-ppc64le with
# the target's system root.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(triple powerpc64le-linux-gnu)
set(qemu qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
