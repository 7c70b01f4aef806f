// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// avx512_binary32_sketch.cpp - analysis only, never run and never linked:
// the common step of a binary32 two-stage evaluation on 16 lanes (AVX-512F),
// for its instruction count and llvm-mca's estimate beside the AVX-512
// variant's loop (docs/performance.md).  Its results are not checked; the
// subnormal results and the special lanes are left to a function declared
// and not defined.
//   g++-12 -O2 -std=c++20 -ffp-contract=off -mavx512f -mfma -S bench/experiments/avx512_binary32_sketch.cpp -o /tmp/b32.s
// then the loop's body (between its label and its branch back) through
//   llvm-mca-14 -mcpu=skylake-avx512 -iterations=300 (or icelake-server, sapphirerapids)
#include <immintrin.h>
#include <cstddef>
extern const float TH[16], TL[16];
extern void slow(float*, const float*, unsigned);
void b32_16(float* y, const float* x, std::size_t n) {
    const __m512 th_t = _mm512_loadu_ps(TH), tl_t = _mm512_loadu_ps(TL);
    const __m512 shift = _mm512_set1_ps(0x1.8p19f), c1 = _mm512_set1_ps(0x1.62e43p-1f),
                 c2 = _mm512_set1_ps(0x1.ebfbep-3f), c3 = _mm512_set1_ps(0x1.c6b348p-5f),
                 c4 = _mm512_set1_ps(0x1.3b2c9cp-7f), D = _mm512_set1_ps(0x1p-34f);
    for (std::size_t i = 0; i + 16 <= n; i += 16) {
        const __m512 xs = _mm512_loadu_ps(x + i);
        const __m512 t = _mm512_add_ps(xs, shift);
        const __m512i tb = _mm512_castps_si512(t);
        const __m512 z = _mm512_sub_ps(xs, _mm512_sub_ps(t, shift));
        const __m512 th = _mm512_permutexvar_ps(tb, th_t), tl = _mm512_permutexvar_ps(tb, tl_t);
        const __m512 p = _mm512_mul_ps(z, c1), pe = _mm512_fmsub_ps(z, c1, p);
        const __m512 zz = _mm512_mul_ps(z, z);
        const __m512 qt = _mm512_mul_ps(_mm512_fmadd_ps(_mm512_fmadd_ps(c4, z, c3), z, c2), zz);
        const __m512 s1 = _mm512_fmadd_ps(th, p, th);
        const __m512 e1 = _mm512_fmadd_ps(th, p, _mm512_sub_ps(th, s1));
        const __m512 d = _mm512_fmadd_ps(th, pe, _mm512_add_ps(_mm512_fmadd_ps(tl, p, tl), e1));
        const __m512 rp = _mm512_add_ps(s1, _mm512_fmadd_ps(th, qt, _mm512_add_ps(d, D)));
        const __m512 rm = _mm512_add_ps(s1, _mm512_fmadd_ps(th, qt, _mm512_sub_ps(d, D)));
        // 2^k into the exponent field: bits 4-11 of m to bits 23-30.
        const __m512i k = _mm512_slli_epi32(_mm512_srai_epi32(_mm512_slli_epi32(tb, 16), 20), 23);
        const __m512 r = _mm512_castsi512_ps(_mm512_add_epi32(_mm512_castps_si512(rp), k));
        const __mmask16 normal =
            _mm512_cmp_epu32_mask(_mm512_and_si512(_mm512_castps_si512(xs), _mm512_set1_epi32(0x7FFFFFFF)),
                                  _mm512_set1_epi32(0x42FC0001), _MM_CMPINT_LT);
        const __mmask16 ok = _mm512_mask_cmp_ps_mask(normal, rp, rm, _CMP_EQ_OQ);
        _mm512_storeu_ps(y + i, r);
        if (ok != 0xFFFF) [[unlikely]]
            slow(y + i, x + i, ok);
    }
}
