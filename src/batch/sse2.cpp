// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// sse2.cpp - the batch routine with SSE2, four arguments per
// step: the steps of exp2f's main path (s_exp2f.cpp), each one the same IEEE
// operation in the same width and association, so every lane gets exp2f's
// bits.  Compiled with -msse2 (the x86-64 baseline), -mno-fma -mno-avx512f
// (whatever else the consumer's flags allow) and -ffp-contract=off.
//
//   Main path, for every lane whatever its argument:
//     t = x + 0x1.8p19 (binary32); the table entry scaled by 2^k through
//     its exponent field, exp2f_scaled_table[pattern(t) & 15] +
//     (pattern(t) << 48) (exp2f_core.hpp);
//     z = x - (t - 0x1.8p19) (binary32, exact), widened;
//     u = s * z; a = (z * c2 + c1) * u + s; b = ((z * z) * u) * (z * c4 + c3);
//     y = a + b, narrowed to binary32.
//   For 2^-25 < |x| < 128 this is exp2f's main path.  For |x| <= 2^-25
//   (zeros and subnormals too) it gives exactly 1, as exp2f does: m = 0,
//   s = 1, z = x and |y - 1| <= 0.7 * 2^-25, which narrows to 1.  For
//   -150 < x <= -128 it is again exp2f's main path (k >= -150 keeps s
//   normal).
//
//   Special lanes, |x| >= 128 or NaN, found by one integer comparison per
//   vector and, only in a vector that has one, given exp2f's answers by
//   batch/frame.h's rule.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "exp2f.h"
#include "exp2f_dispatch.h"
#include "common/core.h"
#include "batch/frame.h"

// The build turns these off for this file whatever the consumer's flags.
#if defined(__FMA__) || defined(__FMA4__)
#error "the batch routines must be compiled without fused multiply-add (-mno-fma)"
#endif

namespace {

// The special lanes of y (batch/frame.h's rule).
inline __m128 special_lanes(__m128 y, __m128 x) {
    const __m128 over = _mm_cmpge_ps(x, _mm_set1_ps(128.0f));
    const __m128 under = _mm_cmple_ps(x, _mm_set1_ps(-150.0f));
    const __m128 nan = _mm_cmpunord_ps(x, x);
    y = _mm_or_ps(_mm_andnot_ps(over, y), _mm_and_ps(over, _mm_set1_ps(__builtin_huge_valf())));
    y = _mm_andnot_ps(under, y);
    return _mm_or_ps(_mm_andnot_ps(nan, y), _mm_and_ps(nan, _mm_add_ps(x, x)));
}

// Four lanes.
inline __m128 exp2f4(__m128 x) {
    const __m128 shift = _mm_set1_ps(exp2f_shift);
    const __m128 t = _mm_add_ps(x, shift);
    const __m128i tbits = _mm_castps_si128(t);  // 0x49400000 + m

    // Table entries, one load per lane (SSE2 has no variable shuffle).
    alignas(16) std::uint32_t n[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(n), _mm_and_si128(tbits, _mm_set1_epi32(15)));
    const std::uint64_t* T = exp2f_scaled_table.data();
    __m128i s01 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(T + n[0])),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(T + n[1])));
    __m128i s23 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(T + n[2])),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(T + n[3])));
    // Plus pattern(t) << 48 in 64 bits, that is pattern(t) << 16 added to
    // the high word: the entry times 2^k, exactly (exp2f_scaled_table).
    const __m128i k = _mm_slli_epi32(tbits, 16);
    const __m128i zero = _mm_setzero_si128();
    s01 = _mm_add_epi32(s01, _mm_unpacklo_epi32(zero, k));
    s23 = _mm_add_epi32(s23, _mm_unpackhi_epi32(zero, k));

    const __m128 z = _mm_sub_ps(x, _mm_sub_ps(t, shift));  // exact
    const __m128d r01 = exp2f_evaluate(_mm_castsi128_pd(s01), _mm_cvtps_pd(z));
    const __m128d r23 = exp2f_evaluate(_mm_castsi128_pd(s23), _mm_cvtps_pd(_mm_movehl_ps(z, z)));
    __m128 y = _mm_movelh_ps(_mm_cvtpd_ps(r01), _mm_cvtpd_ps(r23));

    const __m128i ax = _mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(0x7FFFFFFF));
    const __m128i special = _mm_cmpgt_epi32(ax, _mm_set1_epi32(exp2f_big_or_special - 1));
    if (_mm_movemask_epi8(special) != 0) [[unlikely]]
        y = special_lanes(y, x);
    return y;
}

// The kernel for the frame (batch/frame.h).
struct Kernel {
    static constexpr std::size_t lanes = 4;
    struct context {};
    static context load() { return {}; }
    static void step(float* y, const float* x, const context&) { _mm_storeu_ps(y, exp2f4(_mm_loadu_ps(x))); }
};

}  // namespace

extern "C" void exp2f_array_sse2(float* y, const float* x, std::size_t n) { frame::entry<Kernel>(y, x, n); }
