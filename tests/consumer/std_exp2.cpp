// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The forms in which C++ calls exp2f, each with a constant and with a
// variable argument: for each, its name and whether its result has this
// library's bits (1) or not (0), one per line.  Which forms reach the
// library depends on the compiler and its flags (check_std_exp2.cmake has
// the table; docs/consumers.md, C++'s std::exp2).
#include <cmath>
#include <exp2f.h>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "check.h"

namespace {

void report(const char* form, float y) {
    std::uint32_t u;
    std::memcpy(&u, &y, sizeof u);
    std::printf("%s %d\n", form, u == CONSUMER_LIBRARY_BITS ? 1 : 0);
}

}  // namespace

int main() {
    volatile float v = CONSUMER_ARG;
    const float x = v;
    report("exp2f(constant)", exp2f(CONSUMER_ARG));
    report("exp2f(variable)", exp2f(x));
    report("std::exp2f(constant)", std::exp2f(CONSUMER_ARG));
    report("std::exp2f(variable)", std::exp2f(x));
    report("std::exp2(constant)", std::exp2(CONSUMER_ARG));
    report("std::exp2(variable)", std::exp2(x));
    return 0;
}
