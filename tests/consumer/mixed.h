/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// What the two files of the mixed-flags program (mixed_fast.cpp,
// mixed_main.cpp) share.
#ifndef EXP2F_MIXED_H
#define EXP2F_MIXED_H

#include "check.h"

namespace mixed {

// Arguments for the compile-time table: 64 patterns at an odd stride through
// all 2^32 (every class of argument) and 192 over [-151, 129), where the
// results are finite and non-zero.
constexpr unsigned table_size = 256;
constexpr unsigned table_argument(unsigned i) {
    return i < 64 ? 0x1235u + i * 0x4000001u
                  : __builtin_bit_cast(unsigned, static_cast<float>(-151.0 + 280.0 * (i - 64 + 0.3) / 192));
}
struct Table {
    unsigned x[table_size], y[table_size];
};

}  // namespace mixed

float fast_call(volatile float* x);
float fast_constant();
const mixed::Table& fast_table();

#endif
