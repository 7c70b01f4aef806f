// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f.hpp under C++17: exp2f_constexpr in constant expressions and at run
// time, and the pointer form of exp2f_array, with strict warnings as errors
// (check_header_messages.cmake).
#include "exp2f.hpp"

static_assert(exp2f_constexpr(10.0f) == 1024.0f);
static_assert(__builtin_bit_cast(unsigned, exp2f_constexpr(0x1.07107cp-1f)) == 0x3fb6c246u);

float header_cxx17_call(float x) { return exp2f_constexpr(x); }
void header_cxx17_array(float* y, const float* x, size_t n) { exp2f_array(y, x, n); }
