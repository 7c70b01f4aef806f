// exp2f_array_avx2.cpp - the batch routine with AVX2, eight arguments per
// step, the same operations as exp2f_array_sse2.cpp (which explains the
// lanes for special arguments): binary32 steps on eight lanes, binary64
// steps on two vectors of four, every operation the one of exp2f's main
// path in the same width and association.  Compiled with -mavx2 and
// -ffp-contract=off, and without -mfma, so no multiplication and addition
// are fused.
//
// The 16 table entries (exp2f_scaled_table) are held in registers as their
// low and high 32-bit words: entries 0-7 in one register, and entries 8-15
// XOR entries 0-7 in another, so that a lane's word is
// perm(first, n) ^ (perm(second, n) & mask), with the permutes indexed by
// bits 0-2 of n = pattern(t) & 15 and the mask all ones where bit 3 is set.
// (The XOR and the AND stand in for a variable blend, which competes with
// the multiplications for the same execution units on some processors.)
// The arguments' patterns are put in the order 0 1 4 5 2 3 6 7 first, so
// that interleaving the low and high words within each 128-bit half yields
// the binary64 entries of lanes 0-3 and of lanes 4-7.
//
// Only intrinsics and functions with internal linkage (this file's and
// exp2f_constants.h's) are used, so no code compiled here for AVX2 can be
// shared with (and picked by the linker for) code that runs on processors
// without it.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "exp2f.h"
#include "exp2f_array.h"
#include "exp2f_constants.h"

#if defined(__FMA__) || defined(__FMA4__) || defined(__AVX512F__)
#error "the AVX2 batch routine must be compiled with -mavx2 alone (no -mfma)"
#endif

namespace {

constexpr std::uint32_t big_or_special = 0x43000000;  // |x| >= 128, inf or NaN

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

// Eight lanes, from x[0..7] to y[0..7].
inline void exp2f8(float* y, const float* x, const Table& T) {
    const __m256 xv = _mm256_loadu_ps(x);
    const __m256 shift = _mm256_set1_ps(exp2f_shift);
    const __m256 t = _mm256_add_ps(xv, shift);
    // pattern(t) = 0x49400000 + m, in the lane order 0 1 4 5 2 3 6 7.
    const __m256i tbits = _mm256_permute4x64_epi64(_mm256_castps_si256(t), 0xD8);

    // Entry n = pattern(t) & 15, plus pattern(t) << 48 in 64 bits, that is
    // pattern(t) << 16 added to its high word: the entry times 2^k, exactly
    // (exp2f_scaled_table).
    const __m256i upper = _mm256_srai_epi32(_mm256_slli_epi32(tbits, 28), 31);
    const __m256i lo = _mm256_xor_si256(_mm256_permutevar8x32_epi32(T.lo, tbits),
                                        _mm256_and_si256(upper, _mm256_permutevar8x32_epi32(T.lo_xor, tbits)));
    __m256i hi = _mm256_xor_si256(_mm256_permutevar8x32_epi32(T.hi, tbits),
                                  _mm256_and_si256(upper, _mm256_permutevar8x32_epi32(T.hi_xor, tbits)));
    hi = _mm256_add_epi32(hi, _mm256_slli_epi32(tbits, 16));
    const __m256d s0 = _mm256_castsi256_pd(_mm256_unpacklo_epi32(lo, hi));  // lanes 0-3
    const __m256d s1 = _mm256_castsi256_pd(_mm256_unpackhi_epi32(lo, hi));  // lanes 4-7

    const __m256 z = _mm256_sub_ps(xv, _mm256_sub_ps(t, shift));  // exact
    const __m128 y0 = _mm256_cvtpd_ps(exp2f_evaluate(s0, _mm256_cvtps_pd(_mm256_castps256_ps128(z))));
    const __m128 y1 = _mm256_cvtpd_ps(exp2f_evaluate(s1, _mm256_cvtps_pd(_mm256_extractf128_ps(z, 1))));

    const __m256i ax = _mm256_and_si256(_mm256_castps_si256(xv), _mm256_set1_epi32(0x7FFFFFFF));
    const __m256i special = _mm256_cmpgt_epi32(ax, _mm256_set1_epi32(big_or_special - 1));
    if (_mm256_testz_si256(special, special)) [[likely]] {
        _mm_storeu_ps(y, y0);
        _mm_storeu_ps(y + 4, y1);
        return;
    }
    __m256 r = _mm256_insertf128_ps(_mm256_castps128_ps256(y0), y1, 1);
    r = _mm256_blendv_ps(r, _mm256_set1_ps(__builtin_huge_valf()), _mm256_cmp_ps(xv, _mm256_set1_ps(128.0f), _CMP_GE_OQ));
    r = _mm256_andnot_ps(_mm256_cmp_ps(xv, _mm256_set1_ps(-150.0f), _CMP_LE_OQ), r);
    r = _mm256_blendv_ps(r, _mm256_add_ps(xv, xv), _mm256_cmp_ps(xv, xv, _CMP_UNORD_Q));
    _mm256_storeu_ps(y, r);
}

}  // namespace

extern "C" void exp2f_array_avx2(float* y, const float* x, std::size_t n) {
    const Table T = load_table();
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) exp2f8(y + i, x + i, T);
    if (i < n) {
        // The last 1 to 7 arguments, through a zero-padded vector.
        float buf[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        std::memcpy(buf, x + i, (n - i) * sizeof(float));
        exp2f8(buf, buf, T);
        std::memcpy(y + i, buf, (n - i) * sizeof(float));
    }
}
