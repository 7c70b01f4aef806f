/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// avx2_frame.h - the AVX2 batch routine's framework, sixteen
// arguments per step in four vectors of four binary64 lanes: the
// reduction, the table lookup and the special lanes; batch/avx2.cpp adds
// the evaluation, batch/frame.h the loop over the arrays.  Internal linkage only
// (an unnamed namespace), so that no code compiled for AVX2 is shared with
// another file's.
//
// The reduction in binary64.  Each argument is widened when it is loaded
// (exact), and t = x + 0x1.8p48, z = x - (t - 0x1.8p48) are formed in
// binary64.  This gives exp2f's m and z: the exact sum x + 1.5 * 2^48 is
// rounded to the same grid (ulp(1.5 * 2^48) = 1/16 in binary64, as ulp(1.5 *
// 2^19) = 1/16 in binary32), ties to even, so t = 1.5 * 2^48 + m/16 with the
// same m = round(16x) for every |x| < 150 (and an m for every other
// argument); t - 0x1.8p48 = m/16 and x - m/16 are exact in binary64 as they
// are in binary32 (Sterbenz; |z| <= 1/32 takes at most 24 bits at the
// spacing of x), so z is the same value.  The pattern of t is
// 0x42F8000000000000 + m, so its low 32-bit word is m modulo 2^32, whose
// low 16 bits are those of 0x49400000 + m (the binary32 t of exp2f); only
// those bits enter the scaled table entry, exp2f_scaled_table[m & 15] + (m
// << 48) modulo 2^64 (exp2f_core.hpp), which is therefore s = the entry
// times 2^k, exactly as in exp2f.
//
// The table.  The 16 entries are held in registers as their low and high
// 32-bit words: entries 0-7 in one register, and entries 8-15 XOR entries
// 0-7 in another, so that a lane's word is perm(first, n) ^ (perm(second,
// n) & mask), the permutes indexed by bits 0-2 of n = m & 15 and the mask
// all ones where bit 3 is set.  (The XOR and the AND stand in for a variable
// blend, which competes with the multiplications for the same execution
// units.)  The low words of t for arguments 0-3 and 4-7 are gathered by one
// shuffle in the order 0 1 4 5 2 3 6 7, so that interleaving the looked-up
// low and high words within each 128-bit half yields the binary64 entries
// of arguments 0-3 and of 4-7 in their own order.
//
// Two groups of eight per step, each statement written for all four
// vectors (batch/avx2.cpp says why).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "common/core.h"

namespace {

// 1.5 * 2^48 (0x42F8000000000000): the binary64 counterpart of exp2f_shift.
constexpr double shift64 = 0x1.8p48;

struct Words {
    alignas(32) std::uint32_t lo[8], lo_xor[8], hi[8], hi_xor[8];
};
constexpr Words table_words = [] {
    Words w{};
    for (std::size_t n = 0; n < 8; ++n) {
        const std::uint64_t e = exp2f_scaled_table[n], f = exp2f_scaled_table[n + 8];
        w.lo[n] = static_cast<std::uint32_t>(e);
        w.hi[n] = static_cast<std::uint32_t>(e >> 32);
        w.lo_xor[n] = static_cast<std::uint32_t>(f) ^ w.lo[n];
        w.hi_xor[n] = static_cast<std::uint32_t>(f >> 32) ^ w.hi[n];
    }
    return w;
}();

struct Table {
    __m256i lo, lo_xor, hi, hi_xor;
};

inline Table load_table() {
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(table_words.lo)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(table_words.lo_xor)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(table_words.hi)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(table_words.hi_xor))};
}

constexpr std::size_t groups = 2;            // of eight arguments, per step
constexpr std::size_t vectors = 2 * groups;  // of four binary64 lanes
constexpr std::size_t step = 8 * groups;

// The loops over the groups and vectors below are unrolled whatever the
// optimisation level, so that the arrays live in registers: without the
// pragma GCC 12 at -O2 leaves four of them rolled, the arrays indexed in
// memory (docs/performance.md).
#define EXP2F_UNROLL _Pragma("GCC unroll 4")

// The special lanes of a group of eight (batch/frame.h's rule).
inline __m256 special_lanes(__m256 r, __m256 x) {
    r = _mm256_blendv_ps(r, _mm256_set1_ps(__builtin_huge_valf()),
                         _mm256_cmp_ps(x, _mm256_set1_ps(128.0f), _CMP_GE_OQ));
    r = _mm256_andnot_ps(_mm256_cmp_ps(x, _mm256_set1_ps(-150.0f), _CMP_LE_OQ), r);
    return _mm256_blendv_ps(r, _mm256_add_ps(x, x), _mm256_cmp_ps(x, x, _CMP_UNORD_Q));
}

// The reduction and the scaled table entries of x[0..15]: z[i] and s[i]
// for arguments 4i to 4i + 3.
inline void reduce16(const float* x, const Table& T, __m256d z[vectors], __m256d s[vectors]) {
    const __m256d shift = _mm256_set1_pd(shift64);
    __m256d xd[vectors], t[vectors];
    EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) xd[i] = _mm256_cvtps_pd(_mm_loadu_ps(x + 4 * i));  // exact
    EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) t[i] = _mm256_add_pd(xd[i], shift);
    EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) z[i] =
        _mm256_sub_pd(xd[i], _mm256_sub_pd(t[i], shift));  // exact

    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        // m of arguments 0 1 4 5 2 3 6 7 of the group, and the entry n =
        // m & 15 plus m << 48 in 64 bits, that is m << 16 added to its high
        // word: the entry times 2^k, exactly (exp2f_scaled_table).
        const __m256i m =
            _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(t[2 * g]), _mm256_castpd_ps(t[2 * g + 1]), 0x88));
        const __m256i upper = _mm256_srai_epi32(_mm256_slli_epi32(m, 28), 31);
        const __m256i lo = _mm256_xor_si256(_mm256_permutevar8x32_epi32(T.lo, m),
                                            _mm256_and_si256(upper, _mm256_permutevar8x32_epi32(T.lo_xor, m)));
        __m256i hi = _mm256_xor_si256(_mm256_permutevar8x32_epi32(T.hi, m),
                                      _mm256_and_si256(upper, _mm256_permutevar8x32_epi32(T.hi_xor, m)));
        hi = _mm256_add_epi32(hi, _mm256_slli_epi32(m, 16));
        s[2 * g] = _mm256_castsi256_pd(_mm256_unpacklo_epi32(lo, hi));      // arguments 0-3
        s[2 * g + 1] = _mm256_castsi256_pd(_mm256_unpackhi_epi32(lo, hi));  // arguments 4-7
    }
}

}  // namespace
