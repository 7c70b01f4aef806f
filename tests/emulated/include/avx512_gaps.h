/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// avx512_gaps.h - the AVX-512 intrinsics that the library's AVX-512 files
// use and SIMD Everywhere 0.7.4 does not provide, defined from the
// instructions' documented operation on AVX2 code, for the emulated builds
// (tests/emulated/include/immintrin.h).  test_avx512_gaps.cpp compares each
// with the instruction itself where the processor has it.
//
//   _mm512_cvtpd_ps      vcvtpd2ps zmm: eight binary64 lanes narrowed under
//                        MXCSR (rounding, FTZ, DAZ, flags), as two 256-bit
//                        vcvtpd2ps do.
//   _mm512_cvtps_pd      vcvtps2pd zmm: eight binary32 lanes widened
//                        (exact; DAZ and the flags as the 256-bit form).
//   _mm512_zextsi128_si512, _mm512_undefined_pd: no instruction; the upper
//                        lanes zero, a vector of zeros (any value is allowed).
//   _mm_add_round_ss     vaddss with embedded rounding: the low lanes' sum
//                        rounded as the immediate's bits 1-0 say, every
//                        exception suppressed (no flag set), FTZ and DAZ as
//                        MXCSR says; with _MM_FROUND_CUR_DIRECTION, vaddss.
//                        The upper lanes are a's.
//   _mm_reduce_ss        vreducess: b's low lane x minus 2^-M round(2^M x),
//                        M the immediate's bits 7-4, both roundings as its
//                        bits 1-0 say (or as MXCSR's, bit 2 set); a zero
//                        difference is +0 but under rounding downward; a NaN
//                        becomes quiet (invalid for a signalling one), an
//                        infinity gives +0; a subnormal x reads as zero
//                        under DAZ, and raises no denormal flag otherwise; a
//                        subnormal result becomes a zero of its sign under
//                        FTZ.  Precision is raised for an inexact difference
//                        or a flushed one (not for the rounding of 2^M x),
//                        unless bit 3 suppresses it.  The upper lanes are
//                        a's.
#pragma once

#include <stdint.h>
#include <string.h>

namespace exp2f_emulated {

// MXCSR's fields: the exception flags (bits 0-5: invalid, denormal, divide,
// overflow, underflow, precision), DAZ (6), the masks (7-12), the rounding
// (13-14, coded as the immediates' bits 1-0: nearest, down, up, toward
// zero) and FTZ (15).
constexpr unsigned invalid_flag = 0x01, precision_flag = 0x20, daz = 0x40, ftz = 0x8000;
constexpr unsigned all_masks = 0x1F80, rounding_field = 0x6000;
constexpr int down = 1;

inline __m256 mm512_cvtpd_ps(__m512d a) {
    return _mm256_set_m128(_mm256_cvtpd_ps(simde_mm512_extractf64x4_pd(a, 1)),
                           _mm256_cvtpd_ps(simde_mm512_castpd512_pd256(a)));
}

inline __m512d mm512_cvtps_pd(__m256 a) {
    return simde_mm512_insertf64x4(simde_mm512_castpd256_pd512(_mm256_cvtps_pd(_mm256_castps256_ps128(a))),
                                   _mm256_cvtps_pd(_mm256_extractf128_ps(a, 1)), 1);
}

inline __m512i mm512_zextsi128_si512(__m128i a) { return simde_mm512_inserti32x4(simde_mm512_setzero_si512(), a, 0); }

inline __m512d mm512_undefined_pd() { return simde_mm512_setzero_pd(); }

inline __m128 mm_add_round_ss(__m128 a, __m128 b, int rounding) {
    if (rounding & _MM_FROUND_CUR_DIRECTION) return _mm_add_ss(a, b);
    // The sum in the immediate's rounding with every exception masked, and
    // MXCSR as it was afterwards (its flags included), in one asm statement
    // so that nothing moves across the changes of MXCSR.
    unsigned saved, mode;
    __asm__ __volatile__("vstmxcsr %0" : "=m"(saved));
    mode = (saved & ~rounding_field) | all_masks | (static_cast<unsigned>(rounding & 3) << 13);
    __asm__ __volatile__("vldmxcsr %2\n\tvaddss %3, %1, %0\n\tvldmxcsr %4"
                         : "=x"(a)
                         : "x"(a), "m"(mode), "x"(b), "m"(saved));
    return a;
}

// The binary32 neighbour of f toward +inf (up) or -inf.
inline float step(float f, bool up) {
    uint32_t u;
    memcpy(&u, &f, sizeof u);
    if ((u & 0x7FFFFFFF) == 0)
        u = up ? 1 : 0x80000001;
    else if ((u >> 31) != static_cast<uint32_t>(up))
        ++u;
    else
        --u;
    memcpy(&f, &u, sizeof f);
    return f;
}

// x - t rounded to binary32 in the rounding rc, for a binary32 x and a
// binary64 t = k 2^-M, and whether it is inexact: the binary64 difference s
// and its error e (Knuth's two-sum, exact), then s rounded to nearest and
// moved by one step where the exact difference s + e lies on the other side
// of it than rc rounds to.
inline float difference(float x, double t, int rc, bool& inexact) {
    const double a = static_cast<double>(x), b = -t, s = a + b, bv = s - a, av = s - bv;
    const double e = (a - av) + (b - bv);
    float f = static_cast<float>(s);
    const double d = s - static_cast<double>(f);  // exact
    const int side = d > 0 || (d == 0 && e > 0) ? 1 : d < 0 || (d == 0 && e < 0) ? -1 : 0;
    inexact = side != 0;
    if ((rc == down && side < 0) || (rc == 2 && side > 0)) f = step(f, rc == 2);
    if (rc == 3 && ((f > 0 && side < 0) || (f < 0 && side > 0))) f = step(f, side > 0);
    return f;
}

inline float reduce(float x, int imm) {
    const unsigned csr = _mm_getcsr();
    unsigned raised = 0;
    uint32_t u;
    memcpy(&u, &x, sizeof u);
    const uint32_t magnitude = u & 0x7FFFFFFF;
    if (magnitude > 0x7F800000) {  // NaN: quiet, invalid for a signalling one
        if (!(u & 0x00400000)) _mm_setcsr(csr | invalid_flag);
        u |= 0x00400000;
        memcpy(&x, &u, sizeof x);
        return x;
    }
    if (magnitude == 0x7F800000) return 0.0f;
    if (magnitude != 0 && magnitude < 0x00800000 && (csr & daz)) {
        u &= 0x80000000;
        memcpy(&x, &u, sizeof x);
    }
    // The arithmetic below in the default mode (no flushing), MXCSR
    // restored at the end.
    _mm_setcsr(all_masks);
    const int m = (imm >> 4) & 15;
    const int rc = (imm & 4) ? static_cast<int>((csr >> 13) & 3) : (imm & 3);
    // 2^M x and its rounding to an integer in binary64: exact scaling, and
    // the integer nearest (ties to even), below, above or toward zero.
    const double scale = static_cast<double>(1 << m), scaled = static_cast<double>(x) * scale;
    double rounded = __builtin_floor(scaled);
    if (rc == 0) {
        const double rest = scaled - rounded;  // exact
        if (rest > 0.5 || (rest == 0.5 && rounded != 2 * __builtin_floor(rounded / 2))) rounded += 1;
    } else if (rc == 2) {
        rounded = __builtin_ceil(scaled);
    } else if (rc == 3) {
        rounded = __builtin_trunc(scaled);
    }
    // x - 2^-M rounded, in the same rounding (exact but where a directed
    // rounding moved 2^M x away from x by more than x's precision).
    bool inexact;
    float result = difference(x, rounded / scale, rc, inexact);
    if (result == 0) result = rc == down ? -0.0f : 0.0f;  // an exact zero
    if ((csr & ftz) && result != 0 && __builtin_fabsf(result) < 0x1p-126f) {
        result = __builtin_copysignf(0.0f, result);
        inexact = true;
    }
    if (inexact && !(imm & 8)) raised |= precision_flag;
    // MXCSR's flags as they were, and those the instruction raises (none
    // of the operations above).
    _mm_setcsr(csr | raised);
    return result;
}

inline __m128 mm_reduce_ss(__m128 a, __m128 b, int imm) {
    return _mm_move_ss(a, _mm_set_ss(reduce(_mm_cvtss_f32(b), imm)));
}

}  // namespace exp2f_emulated

// The intrinsics' own names, as the kernels call them: a test-side stand-in
// for what SIMDe lacks.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
// (The compilers' headers define some of them as macros whatever the target
// options, for their immediate operands: those are replaced.)
#undef _mm512_cvtpd_ps
#undef _mm512_cvtps_pd
#undef _mm512_zextsi128_si512
#undef _mm512_undefined_pd
#undef _mm_add_round_ss
#undef _mm_reduce_ss
#define _mm512_cvtpd_ps(a) ::exp2f_emulated::mm512_cvtpd_ps(a)
#define _mm512_cvtps_pd(a) ::exp2f_emulated::mm512_cvtps_pd(a)
#define _mm512_zextsi128_si512(a) ::exp2f_emulated::mm512_zextsi128_si512(a)
#define _mm512_undefined_pd() ::exp2f_emulated::mm512_undefined_pd()
#define _mm_add_round_ss(a, b, rounding) ::exp2f_emulated::mm_add_round_ss(a, b, rounding)
#define _mm_reduce_ss(a, b, imm) ::exp2f_emulated::mm_reduce_ss(a, b, imm)
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
