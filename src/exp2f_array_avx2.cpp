// exp2f_array_avx2.cpp - the batch routine with AVX2, eight arguments per
// step, the same operations as exp2f_array_sse2.cpp (which explains the
// lanes for special arguments): binary32 steps on eight lanes, binary64
// steps on two vectors of four, every operation the one of exp2f's main
// path in the same width and association.  Compiled with -mavx2 and
// -ffp-contract=off, and without -mfma, so no multiplication and addition
// are fused.
//
// The 16 table entries are held in registers as their low and high 32-bit
// words, eight per register; a lane's entry is picked with two variable
// permutes per word (by bits 0-2 of pattern(t)) and a blend (by bit 3).
// The arguments are put in the order 0 1 4 5 2 3 6 7 first, so that
// interleaving the low and high words within each 128-bit half yields the
// binary64 entries of lanes 0-3 and of lanes 4-7.
//
// Only intrinsics and functions of this file's anonymous namespace are
// used, so no code compiled here for AVX2 can be shared with (and picked by
// the linker for) code that runs on processors without it.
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
    alignas(32) std::uint32_t lo[16];
    alignas(32) std::uint32_t hi[16];
};
constexpr Words table_words = [] {
    Words w{};
    for (int n = 0; n < 16; ++n) {
        w.lo[n] = static_cast<std::uint32_t>(exp2f_table_bits[n]);
        w.hi[n] = static_cast<std::uint32_t>(exp2f_table_bits[n] >> 32);
    }
    return w;
}();

inline __m256d poly(__m256d s, __m256d z) {
    const __m256d u = _mm256_mul_pd(s, z);
    __m256d p = _mm256_mul_pd(z, _mm256_set1_pd(static_cast<double>(exp2f_c2)));
    p = _mm256_add_pd(p, _mm256_set1_pd(static_cast<double>(exp2f_c1)));
    p = _mm256_mul_pd(p, u);
    const __m256d a = _mm256_add_pd(p, s);
    __m256d w = _mm256_mul_pd(z, z);
    w = _mm256_mul_pd(w, u);
    __m256d q = _mm256_mul_pd(z, _mm256_set1_pd(static_cast<double>(exp2f_c4)));
    q = _mm256_add_pd(q, _mm256_set1_pd(static_cast<double>(exp2f_c3)));
    const __m256d b = _mm256_mul_pd(w, q);
    return _mm256_add_pd(a, b);
}

struct Table {
    __m256 lo0, lo1, hi0, hi1;
};

inline Table load_table() {
    return {_mm256_load_ps(reinterpret_cast<const float*>(table_words.lo)),
            _mm256_load_ps(reinterpret_cast<const float*>(table_words.lo + 8)),
            _mm256_load_ps(reinterpret_cast<const float*>(table_words.hi)),
            _mm256_load_ps(reinterpret_cast<const float*>(table_words.hi + 8))};
}

// Eight lanes.
inline __m256 exp2f8(__m256 x, const Table& T) {
    const __m256 shift = _mm256_set1_ps(exp2f_shift);
    const __m256 t = _mm256_add_ps(x, shift);
    // pattern(t) = 0x49400000 + m, in the lane order 0 1 4 5 2 3 6 7.
    const __m256i tbits = _mm256_permute4x64_epi64(_mm256_castps_si256(t), 0xD8);

    // Entry pattern(t) & 15: permutes use bits 0-2, the blend bit 3 (moved
    // to the sign bit).
    const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(tbits, 28));
    const __m256 lo = _mm256_blendv_ps(_mm256_permutevar8x32_ps(T.lo0, tbits),
                                       _mm256_permutevar8x32_ps(T.lo1, tbits), upper);
    __m256i hi = _mm256_castps_si256(_mm256_blendv_ps(_mm256_permutevar8x32_ps(T.hi0, tbits),
                                                      _mm256_permutevar8x32_ps(T.hi1, tbits), upper));
    // ((pattern(t) + 8) >> 4) << 20 = (k mod 2^12) << 20, added to the high
    // word: the entry times 2^k, exactly.
    hi = _mm256_add_epi32(hi, _mm256_slli_epi32(_mm256_srli_epi32(_mm256_add_epi32(tbits, _mm256_set1_epi32(8)), 4), 20));
    const __m256i lo_i = _mm256_castps_si256(lo);
    const __m256d s0 = _mm256_castsi256_pd(_mm256_unpacklo_epi32(lo_i, hi));  // lanes 0-3
    const __m256d s1 = _mm256_castsi256_pd(_mm256_unpackhi_epi32(lo_i, hi));  // lanes 4-7

    const __m256 z = _mm256_sub_ps(x, _mm256_sub_ps(t, shift));  // exact
    const __m256d r0 = poly(s0, _mm256_cvtps_pd(_mm256_castps256_ps128(z)));
    const __m256d r1 = poly(s1, _mm256_cvtps_pd(_mm256_extractf128_ps(z, 1)));
    __m256 y = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(r0)), _mm256_cvtpd_ps(r1), 1);

    const __m256i ax = _mm256_and_si256(_mm256_castps_si256(x), _mm256_set1_epi32(0x7FFFFFFF));
    const __m256i special = _mm256_cmpgt_epi32(ax, _mm256_set1_epi32(big_or_special - 1));
    if (!_mm256_testz_si256(special, special)) [[unlikely]] {
        y = _mm256_blendv_ps(y, _mm256_set1_ps(__builtin_huge_valf()), _mm256_cmp_ps(x, _mm256_set1_ps(128.0f), _CMP_GE_OQ));
        y = _mm256_andnot_ps(_mm256_cmp_ps(x, _mm256_set1_ps(-150.0f), _CMP_LE_OQ), y);
        y = _mm256_blendv_ps(y, _mm256_add_ps(x, x), _mm256_cmp_ps(x, x, _CMP_UNORD_Q));
    }
    return y;
}

}  // namespace

extern "C" void exp2f_array_avx2(float* y, const float* x, std::size_t n) {
    const Table T = load_table();
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) _mm256_storeu_ps(y + i, exp2f8(_mm256_loadu_ps(x + i), T));
    if (i < n) {
        // The last 1 to 7 arguments, through a zero-padded vector.
        float buf[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        std::memcpy(buf, x + i, (n - i) * sizeof(float));
        _mm256_storeu_ps(buf, exp2f8(_mm256_loadu_ps(buf), T));
        std::memcpy(y + i, buf, (n - i) * sizeof(float));
    }
}
