/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// portable.h - the batch routine on every target: y[i] = exp2f(x[i]),
// one call of exp2f_local at a time, in the default floating-point mode
// whatever the caller's (common/fpmode.h).  Included by exp2f_dispatch.cpp
// alone, so that where it is the only kernel exp2f_array reaches its loop
// with no call in between.
#pragma once

#include <stddef.h>

#include "common/fpmode.h"
#include "exp2f_dispatch.h"

namespace {
// The loop, in the mode that DefaultMode sets (out of line, so that none of
// its work is moved across the mode's change and restoration).
[[gnu::noinline]] void exp2f_loop(float* y, const float* x, size_t n) {
    for (size_t i = 0; i < n; ++i) y[i] = exp2f_local(x[i]);
}
}  // namespace

extern "C" void exp2f_array_portable(float* y, const float* x, size_t n) {
    // cppcheck-suppress unusedVariable ; a scope guard: its constructor and destructor do the work
    const exp2f_fpmode::DefaultMode mode;
    exp2f_loop(y, x, n);
}
