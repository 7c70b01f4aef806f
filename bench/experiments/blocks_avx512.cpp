// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// blocks_avx512.cpp - exp2f_array_avx512 (its source included here) beside
// the same steps over blocks of BLK steps in three passes, as the AVX2
// kernel with FMA has them (the reduction and entry, z and B stored in
// binary64; the evaluation and narrowing; one rounding test for the
// block), and glibc's 16-lane exp2f: the fastest of 3000 calls of each on
// the ranges of alternating_min.cpp, made in turn, and their bits
// compared.  The same B, z and evaluation: the blocked form gives the
// kernel's bits.  Not built by the project; from the top of the tree,
// after building build/default:
//   g++-12 -O3 -std=c++20 -mno-avx512f -mno-fma4 -mavx512f -mfma -mno-avx512vl -mno-avx512dq -mno-avx512bw \
//     -mno-avx512cd -DBLK=32 -DEXP2F_X86_KERNELS=1 -Iinclude -Isrc bench/experiments/blocks_avx512.cpp \
//     build/default/libexp2f_internals.a -ldl -o /tmp/blocks_avx512 && taskset -c 11 /tmp/blocks_avx512
// With -DINLINE_TEST, two passes: the rounding test beside the evaluation,
// its masks kept for the block.
#include "batch/avx512.cpp"
#include "timing.h"
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>
namespace {
namespace avx512 {
constexpr std::size_t block_steps = BLK;
struct Block {
    alignas(64) double z[block_steps * 16], B[block_steps * 16];
    alignas(64) float x[block_steps * 16];
};
inline bool normal16(const float* x) {
    const __m512 xs = _mm512_loadu_ps(x);
    return (_mm512_cmp_ps_mask(xs, _mm512_set1_ps(128.0f), _CMP_LT_OQ) &
            _mm512_cmp_ps_mask(xs, _mm512_set1_ps(-126.0f), _CMP_GE_OQ)) == 0xFFFF;
}
__attribute__((always_inline)) inline std::size_t block(float* y, const float* x, std::size_t n, __m512d T0,
                                                        __m512d T1) {
    const std::size_t most = n / 16 < block_steps ? n / 16 : block_steps;
    Block b;
    std::size_t steps = 0;
    const __m512d shift = _mm512_set1_pd(0x1.8p48);
    for (; steps < most && (steps == 0 || normal16(x + 16 * steps)); ++steps) {
        const std::size_t k = 16 * steps;
        _mm512_store_ps(b.x + k, _mm512_loadu_ps(x + k));
        for (int h = 0; h < 2; ++h) {
            const __m512d xd = _mm512_cvtps_pd(_mm256_loadu_ps(x + k + 8 * h));
            const __m512d t = _mm512_add_pd(xd, shift);
            _mm512_store_pd(b.z + k + 8 * h, _mm512_sub_pd(xd, _mm512_sub_pd(t, shift)));
            const __m512i tb = _mm512_castpd_si512(t);
            _mm512_store_pd(b.B + k + 8 * h,
                            _mm512_castsi512_pd(_mm512_add_epi64(
                                _mm512_castpd_si512(_mm512_permutex2var_pd(T0, tb, T1)), _mm512_slli_epi64(tb, 48))));
        }
    }
#if defined(INLINE_TEST)
    __mmask16 masks[block_steps], near = 0;
    for (std::size_t k = 0; k < 16 * steps; k += 16) {
        __m512d r[2];
        for (int h = 0; h < 2; ++h) {
            const __m512d z = _mm512_load_pd(b.z + k + 8 * h), B = _mm512_load_pd(b.B + k + 8 * h);
            const __m512d A = _mm512_mul_pd(B, z);
            const __m512d R = _mm512_fmadd_pd(z, _mm512_set1_pd(c4), _mm512_set1_pd(c3));
            const __m512d H = _mm512_fmadd_pd(z, R, _mm512_set1_pd(c2));
            const __m512d Q = _mm512_fmadd_pd(z, H, _mm512_set1_pd(c1));
            r[h] = _mm512_fmadd_pd(A, Q, B);
            _mm256_storeu_ps(y + k + 8 * h, _mm512_cvtpd_ps(r[h]));
        }
        masks[k / 16] = static_cast<__mmask16>(~clear_of_boundary(0xFFFF, r[0], r[1]));
        near |= masks[k / 16];
    }
    if (near) [[unlikely]]
        for (std::size_t k = 0; k < 16 * steps; k += 16)
            if (masks[k / 16]) exp2f_array_exact_lanes(y + k, b.x + k, masks[k / 16]);
#else
    for (std::size_t k = 0; k < 16 * steps; k += 16)
        for (int h = 0; h < 2; ++h) {
            const __m512d z = _mm512_load_pd(b.z + k + 8 * h), B = _mm512_load_pd(b.B + k + 8 * h);
            const __m512d A = _mm512_mul_pd(B, z);
            const __m512d R = _mm512_fmadd_pd(z, _mm512_set1_pd(c4), _mm512_set1_pd(c3));
            const __m512d H = _mm512_fmadd_pd(z, R, _mm512_set1_pd(c2));
            const __m512d Q = _mm512_fmadd_pd(z, H, _mm512_set1_pd(c1));
            const __m512d r = _mm512_fmadd_pd(A, Q, B);
            _mm512_store_pd(b.B + k + 8 * h, r);
            _mm256_storeu_ps(y + k + 8 * h, _mm512_cvtpd_ps(r));
        }
    __mmask16 near = 0;
    for (std::size_t k = 0; k < 16 * steps; k += 16)
        near |=
            static_cast<__mmask16>(~clear_of_boundary(0xFFFF, _mm512_load_pd(b.B + k), _mm512_load_pd(b.B + k + 8)));
    if (near) [[unlikely]]
        for (std::size_t k = 0; k < 16 * steps; k += 16)
            if (const __mmask16 f = static_cast<__mmask16>(
                    ~clear_of_boundary(0xFFFF, _mm512_load_pd(b.B + k), _mm512_load_pd(b.B + k + 8))))
                exp2f_array_exact_lanes(y + k, b.x + k, f);
#endif
    return 16 * steps;
}
[[gnu::noinline]] void blocked(float* y, const float* x, std::size_t n) {
    const __m512d T0 = _mm512_castsi512_pd(_mm512_loadu_si512(exp2f_scaled_table_aligned.data()));
    const __m512d T1 = _mm512_castsi512_pd(_mm512_loadu_si512(exp2f_scaled_table_aligned.data() + 8));
    std::size_t i = 0;
    while (n - i >= 16) {
        if (normal16(x + i))
            i += block(y + i, x + i, n - i, T0, T1);
        else {
            exp2f16(y + i, x + i, T0, T1);
            i += 16;
        }
    }
}
}  // namespace avx512
}  // namespace
using exp2f_timing::now;
using Vec16 = __m512 (*)(__m512);
Vec16 mv;
[[gnu::noinline]] void libmvec16(float* y, const float* x, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 16) _mm512_storeu_ps(y + i, mv(_mm512_loadu_ps(x + i)));
}
int main() {
    mv = exp2f_timing::libmvec<Vec16>("_ZGVeN16v_exp2f");
    const char* rn[] = {"[-1,1]", "[-20,20]", "[-150,-126]", "mix"};
    for (int r = 0; r < 4; ++r) {
        std::mt19937 rng(12345);
        float lo = r == 0 ? -1 : r == 2 ? -150 : -20, hi = r == 0 ? 1 : r == 2 ? -126 : 20;
        std::uniform_real_distribution<float> d(lo, hi);
        const float sp[] = {NAN, INFINITY, -INFINITY, 1000.0f, -1000.0f, 0.0f, 0x1p-30f, 128.0f};
        std::vector<float> x(4096), y(4096), y2(4096);
        for (auto& v : x) {
            v = d(rng);
            if (r == 3 && rng() % 8 == 0) v = sp[rng() % 8];
        }
        avx512::blocked(y.data(), x.data(), 4096);
        exp2f_array_avx512(y2.data(), x.data(), 4096);
        for (int i = 0; i < 4096; ++i)
            if (__builtin_memcmp(&y[i], &y2[i], 4) && !(y[i] != y[i])) {
                std::printf("MISMATCH %d\n", i);
                break;
            }
        double b[3] = {1e30, 1e30, 1e30};
        for (int k = 0; k < 3000; ++k) {
            double t = now();
            exp2f_array_avx512(y.data(), x.data(), 4096);
            b[0] = std::min(b[0], now() - t);
            t = now();
            avx512::blocked(y.data(), x.data(), 4096);
            b[1] = std::min(b[1], now() - t);
            t = now();
            libmvec16(y.data(), x.data(), 4096);
            b[2] = std::min(b[2], now() - t);
        }
        std::printf("%-12s avx512 %.3f blocked %.3f libmvec16 %.3f  ratio now %.3f blocked %.3f\n", rn[r], b[0] / 4096,
                    b[1] / 4096, b[2] / 4096, b[2] / b[0], b[2] / b[1]);
    }
}
