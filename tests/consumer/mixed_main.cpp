// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// A program of two files built with different options, linked in either
// order: mixed_fast.cpp with -ffast-math, this one without.  exp2f_constexpr
// at run time must give exp2f's bits in both files, whichever object comes
// first on the link line, and its compile-time results under -ffast-math
// must be exp2f's too.  Exit status 0 only when all hold.
#include "exp2f.hpp"

#include <cstdio>
#include <cstring>

#include "mixed.h"

namespace {

unsigned bits(float f) {
    unsigned u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
float value(unsigned u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

bool is_nan(unsigned u) { return (u & 0x7fffffffu) > 0x7f800000u; }

int failures = 0;
void expect(const char* what, unsigned x, unsigned got, unsigned want) {
    if (got != want && ++failures <= 10)
        std::printf("FAIL %s: x = 0x%08x gives 0x%08x, exp2f 0x%08x\n", what, x, got, want);
}

}  // namespace

int main() {
    // [1, 2) at 2050 points, then patterns at an odd stride through all 2^32.
    unsigned count = 0;
    for (unsigned i = 0; i < 2050 + 65536; ++i, ++count) {
        const unsigned x = i < 2050 ? bits(1.0f + static_cast<float>(i) / 2050.0f) : 0x1235u + (i - 2050) * 0x10001u;
        volatile float v = value(x);
        const unsigned want = bits(exp2f(v));
        expect("exp2f_constexpr in the strict file", x, bits(exp2f_constexpr(v)), want);
        expect("exp2f_constexpr in the -ffast-math file", x, bits(fast_call(&v)), want);
    }
    const mixed::Table& t = fast_table();
    for (unsigned i = 0; i < mixed::table_size; ++i) {
        volatile float v = value(t.x[i]);
        const unsigned want = bits(exp2f(v));
        if (is_nan(want) && is_nan(t.y[i])) continue;  // a NaN's payload is not fixed across platforms
        expect("exp2f_constexpr at compile time under -ffast-math", t.x[i], t.y[i], want);
    }
    expect("exp2f_constexpr of a constant at run time", bits(CONSUMER_ARG), bits(fast_constant()),
           CONSUMER_LIBRARY_BITS);
    std::printf("%s: %u arguments in each file, %u compile-time results, one constant\n",
                failures ? "FAILED" : "PASSED", count, mixed::table_size);
    return failures ? 1 : 0;
}
