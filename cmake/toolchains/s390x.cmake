# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# IBM Z Linux (s390x, big-endian).  GCC fuses multiply-add here by default;
# the library turns that off for itself (-ffp-contract=off), which the tests
# check. Tests run under qemu-s390x with the target's system root.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(triple s390x-linux-gnu)
set(qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
