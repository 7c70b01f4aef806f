// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The -ffast-math half of a program whose other file (mixed_main.cpp) is
// built without it: exp2f_constexpr called at run time here, and a table
// of its compile-time results formed under this file's options.  Built
// without -fno-builtin-exp2f, so that a compiler free to fold exp2f of a
// constant would do it here.
#include "exp2f.hpp"

#include "mixed.h"

namespace {

constexpr mixed::Table make_table() {
    mixed::Table t{};
    for (unsigned i = 0; i < mixed::table_size; ++i) {
        t.x[i] = mixed::table_argument(i);
        t.y[i] = __builtin_bit_cast(unsigned, exp2f_constexpr(__builtin_bit_cast(float, t.x[i])));
    }
    return t;
}
constexpr mixed::Table table = make_table();

}  // namespace

float fast_call(volatile float* x) { return exp2f_constexpr(*x); }
float fast_constant() { return exp2f_constexpr(CONSUMER_ARG); }
const mixed::Table& fast_table() { return table; }
