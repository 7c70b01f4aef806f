// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// A C++20 consumer of exp2f.hpp: exp2f_constexpr gives this library's bits
// in a constant expression (not the correctly rounded value the compiler
// would fold exp2f to), the same as exp2f at run time, and the span form of
// exp2f_array links.  Exit status 0 only when all hold.
#include <exp2f.hpp>

#include <bit>
#include <cstdio>

#include "check.h"

constexpr float folded = exp2f_constexpr(CONSUMER_ARG);
static_assert(std::bit_cast<unsigned>(folded) == CONSUMER_LIBRARY_BITS);

int main() {
    volatile float v = CONSUMER_ARG;
    float x[1] = {v}, y[1] = {0.0f};
    exp2f_array(y, x);
    const bool ok = std::bit_cast<unsigned>(exp2f(x[0])) == CONSUMER_LIBRARY_BITS &&
                    std::bit_cast<unsigned>(y[0]) == CONSUMER_LIBRARY_BITS;
    std::printf("exp2f_constexpr(constant) 0x%08x, exp2f(variable) 0x%08x, exp2f_array(span) 0x%08x\n",
                std::bit_cast<unsigned>(folded), std::bit_cast<unsigned>(exp2f(x[0])), std::bit_cast<unsigned>(y[0]));
    return ok ? 0 : 1;
}
