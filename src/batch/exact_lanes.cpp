// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exact_lanes.cpp - the exact steps for the lanes that the rounding test
// of a batch kernel with FMA flags (batch/avx512.cpp, batch/avx2_fma.cpp).
// A file of its own,
// compiled without FMA and with -ffp-contract=off, so that every operation
// of exp2f_main_path (exp2f_core.hpp) is the separate IEEE operation the
// method names, whatever the consumer's flags; the call across files keeps
// it from being inlined into code compiled with -mfma.
#include "common/core.h"
#include "exp2f_dispatch.h"

#if defined(__FMA__) || defined(__FMA4__)
#error "the exact lanes must be compiled without fused multiply-add (-mno-fma)"
#endif

extern "C" void exp2f_array_exact_lanes(float* y, const float* x, unsigned lanes) {
    for (; lanes != 0; lanes &= lanes - 1) {
        const int i = __builtin_ctz(lanes);
        y[i] = exp2f_main_path(x[i]);
    }
}
