/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// core.h - the method's constants, table, classification and binary64
// evaluation (include/exp2f_core.hpp, the one definition that
// exp2f_constexpr shares) as every file of the library sees them, and the
// constants that the library's evaluations alone use.  Included from here,
// everything exp2f_core.hpp defines has internal linkage in each file that
// includes it, so code compiled for one instruction set is never shared
// with another file's, nor with a consumer's copy.
#pragma once

#include <stdint.h>

#include "exp2f_config.h"

#define EXP2F_CORE_INTERNAL 1
#include "exp2f_core.hpp"
#undef EXP2F_CORE_INTERNAL

namespace {
// exp2f_scaled_table on a 64-byte boundary, for the AVX-512 lookups that
// hold it in two 512-bit registers (scalar/fast_avx512.cpp,
// batch/avx512.cpp): two aligned loads.
[[maybe_unused]] alignas(64) constexpr exp2f_words16 exp2f_scaled_table_aligned = exp2f_scaled_table;

// The lemmas that the proofs of the fast evaluations share (their
// methods and the rest of each proof are in their files).  Write e = 2^-53,
// s for the table entry without its power of two (every value of the main
// path is the unscaled one times 2^k, exactly, none leaving the normal
// binary64 range), and V = s + u p + u q z^2 in real arithmetic with the
// exact steps' rounded u = s z, p = z c2 + c1 and q = z c4 + c3.
//
// The exact steps' error.  With |z| <= 1/32: |u| <= (1 + e) s/32,
// p < 0.7007, q < 0.0559, so |u p| < 0.0219 s, |u q z^2| < 1.8e-6 s and
// V > 0.978 s (s < 1.0225 V).  The exact steps' p u rounds with error
// < 0.0219 e s, a = p u + s with < 1.0220 e s, the two products of b
// with < 4e-6 e s together (z z is exact: 48 bits), so their sum before
// its last rounding is within 1.0440 e s of V, and r within that plus
// e |r| (|r| < 1.0220 s: within 2.067 e s of V).
//
// The test for results below 2^-126.  There the result is subnormal, a
// multiple of 2^-149, and a test of y's low 29 bits reads y' = y + 2^-126
// (rounded) instead: y' lies in [2^-126, 2^-125), where ulp = 2^-178 and
// bit 29 of the pattern is 2^-149, so the subnormal rounding boundaries M
// (odd multiples of 2^-150) are exactly where the low 29 bits of
// M + 2^-126 equal 2^28.  The addition moves y' by at most 2^-179, and an
// unflagged y' is at least W * 2^-178 from every M + 2^-126 (W the window
// below), so y is at least (W - 1/2) 2^-178 from every M: more than the
// bound of every evaluation below, B ulp(y) <= B * 2^-179 (y < 2^-126).
//
// The window of the fast evaluations' rounding tests, W, in units of the
// last place of their binary64 value y (scalar/fast_steps.h and the
// kernels with FMA): a lane within W ulp(y) below or W - 1 above a
// rounding boundary is left to the exact steps, wider than every bound on
// |y - the exact steps' value| below, with a margin.
[[maybe_unused]] constexpr uint64_t exp2f_fast_window = 16;

// Those bounds, in ulp(y), one for each evaluation with fused operations
// (its row's name; the proof in its file): the scalar fast evaluation in
// both of its builds (scalar/fast_steps.h), the AVX-512 kernel
// (batch/avx512.cpp), the AVX2 kernel with FMA (batch/avx2_fma.cpp) and
// the NEON kernel (batch/neon.cpp).
[[maybe_unused]] constexpr double exp2f_bound_fast = 3.2;
[[maybe_unused]] constexpr double exp2f_bound_fast_avx512 = exp2f_bound_fast;
[[maybe_unused]] constexpr double exp2f_bound_array_avx512 = 3.2;
[[maybe_unused]] constexpr double exp2f_bound_array_avx2_fma = 3.2;
[[maybe_unused]] constexpr double exp2f_bound_array_neon = 6.4;
static_assert(exp2f_bound_fast < exp2f_fast_window - 1 && exp2f_bound_array_avx512 < exp2f_fast_window - 1 &&
                  exp2f_bound_array_avx2_fma < exp2f_fast_window - 1 && exp2f_bound_array_neon < exp2f_fast_window - 1,
              "an unflagged y must lie farther from every boundary than its bound");

// exp2f's coefficients widened to binary64 at compile time (exactly), for
// the kernels' binary64 lanes: a conversion written at run time, as
// exp2f_evaluate's static_cast is, is kept by Clang under -ftrapping-math,
// inside the loop.
namespace exp2f_wide {
[[maybe_unused]] constexpr double c1 = exp2f_c1, c2 = exp2f_c2, c3 = exp2f_c3, c4 = exp2f_c4;
}
}  // namespace
