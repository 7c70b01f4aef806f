/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// sample_digests.h - the reference model's digests (model/digest.h)
// over a sample of patterns: patterns first + i * stride, i < count.
// Written by model/make_sample_digests.cpp; do not edit.  Regenerate:
//   cmake --build build/default --target regenerate-sample-digests
#pragma once

#include <stdint.h>

namespace exp2f_samples {

struct Sample {
    const char* what;
    uint32_t first, count, stride;
    uint64_t digest;
};

inline constexpr Sample samples[] = {
    {"strided through all patterns", 0x00000000, 1049345, 4093, 0x980c5d90439d0b56},
    {"around +2^-25", 0x32FFF000, 8192, 1, 0x638a9f515f54a325},
    {"around -2^-25", 0xB2FFF000, 8192, 1, 0x638a9f515f54a325},
    {"around 128", 0x42FFF000, 8192, 1, 0xd7307bd8de293089},
    {"around -126", 0xC2FBF000, 8192, 1, 0x3c466a28bf701207},
    {"around -128", 0xC2FFF000, 8192, 1, 0x060c49e3fb5116e1},
    {"around -149", 0xC314F000, 8192, 1, 0x57b32cb11a08c325},
    {"around -150", 0xC315F000, 8192, 1, 0xfdac1e1b032eb325},
    {"around +inf", 0x7F7FF000, 8192, 1, 0xbfa4ae0b0994a325},
    {"around -inf", 0xFF7FF000, 8192, 1, 0x0508ddf45614a325},
};

}  // namespace exp2f_samples
