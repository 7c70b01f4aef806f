// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// A C++ consumer: <cmath> and <exp2f.h> in one file.  Exit status 0 only
// when ::exp2f and std::exp2f, of a variable and of a constant, std::exp2
// of a float variable and exp2f_array all give this library's bits.
#include <cmath>
#include <exp2f.h>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "check.h"

namespace {

std::uint32_t bits(float y) {
    std::uint32_t u;
    std::memcpy(&u, &y, sizeof u);
    return u;
}

bool expect(const char* what, float y) {
    const bool ok = bits(y) == CONSUMER_LIBRARY_BITS;
    std::printf("%-22s 0x%08lx%s\n", what, static_cast<unsigned long>(bits(y)),
                ok ? "" : "  (not this library's 0x3f8f6665)");
    return ok;
}

}  // namespace

int main() {
    volatile float v = CONSUMER_ARG;
    const float x = v;
    bool ok = true;
    ok &= expect("exp2f(variable)", exp2f(x));
    ok &= expect("exp2f(constant)", exp2f(CONSUMER_ARG));
    ok &= expect("std::exp2f(variable)", std::exp2f(x));
    ok &= expect("std::exp2f(constant)", std::exp2f(CONSUMER_ARG));
    // libstdc++ implements std::exp2(float) as __builtin_exp2f, which GCC
    // folds for a constant argument even under -fno-builtin-exp2f; with a
    // variable it calls exp2f, which is this library's.
    ok &= expect("std::exp2(variable)", std::exp2(x));
    float y;
    exp2f_array(&y, &x, 1);
    ok &= expect("exp2f_array", y);
    return ok ? 0 : 1;
}
