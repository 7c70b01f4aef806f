// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// passes_avx2_fma.cpp - exp2f_array_avx2_fma's common step pass by pass, in
// cycles per 16 arguments: the kernel's own code (its source included
// here), each pass timed alone over 4096 arguments uniform in [-1, 1] (8
// blocks of 512; pass 1 includes the range test, pass 2 the rounding
// test), and pass 2 without its entries' loads (B = 1) and without its
// evaluation (B + z in its place), beside the whole kernel and glibc's
// 8-lane exp2f; the fastest of 2000 calls of each, made in turn.  The clock is timed in the same program from a chain of dependent
// integer additions (the virtual machine has no cycle counter).  Not built
// by the project; from the top of the tree, after building build/default:
//   g++-12 -O3 -std=c++20 -mavx2 -mfma -mno-avx512f -DEXP2F_X86_KERNELS=1 -Iinclude -Isrc \
//     bench/experiments/passes_avx2_fma.cpp build/default/libexp2f_internals.a -ldl -o /tmp/passes
//   taskset -c 11 /tmp/passes
#include "batch/avx2_fma.cpp"

#include "timing.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <random>
#include <vector>

namespace {
using exp2f_timing::now, exp2f_timing::ghz;
constexpr std::size_t count = 4096, per_block = avx2_fma::block_steps * step, blocks = count / per_block;
avx2_fma::Block buf[blocks];

// Each pass alone over the blocks, on the buffers that pass 1 filled.
[[gnu::noinline]] void pass1(float*, const float* x, std::size_t) {
    for (std::size_t b = 0; b < blocks; ++b) avx2_fma::pass1(buf[b], x + per_block * b, avx2_fma::block_steps);
}
[[gnu::noinline]] void pass2(float* y, const float*, std::size_t) {
    for (std::size_t b = 0; b < blocks; ++b) avx2_fma::pass2(buf[b], y + per_block * b, avx2_fma::block_steps);
}
// Trial forms of pass 2's entries and z (not the kernel's).
template <int form>
__attribute__((always_inline)) inline __m256d entries_form(const std::int32_t* index) {
    const double* e = avx2_fma::entries.e + 1;
    if constexpr (form == 1) {  // the indices two at a time
        std::uint64_t p0, p1;
        std::memcpy(&p0, index, 8);
        std::memcpy(&p1, index + 2, 8);
        __asm__("" : "+r"(p0), "+r"(p1));
        const std::int64_t i0 = static_cast<std::int32_t>(p0), i1 = static_cast<std::int64_t>(p0) >> 32,
                           i2 = static_cast<std::int32_t>(p1), i3 = static_cast<std::int64_t>(p1) >> 32;
        const __m128d lo = _mm_loadh_pd(_mm_load_sd(e + i0), e + i1);
        const __m128d hi = _mm_loadh_pd(_mm_load_sd(e + i2), e + i3);
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1);
    } else {  // broadcasts and immediate blends
        std::int64_t i0 = index[0], i1 = index[1], i2 = index[2], i3 = index[3];
        __asm__("" : "+r"(i0), "+r"(i1), "+r"(i2), "+r"(i3));
        const __m256i a = _mm256_castpd_si256(_mm256_castpd128_pd256(_mm_loadh_pd(_mm_load_sd(e + i0), e + i1)));
        const __m256i c = _mm256_castpd_si256(_mm256_broadcast_sd(e + i2)),
                      d = _mm256_castpd_si256(_mm256_broadcast_sd(e + i3));
        return _mm256_castsi256_pd(_mm256_blend_epi32(_mm256_blend_epi32(a, c, 0x30), d, 0xC0));
    }
}
// Pass 2 with its entries in the trial form (0: the kernel's; -1: B = 1,
// no entries' loads), z widened as loaded or from eight at a time, and
// (evaluation false) B + z in place of the evaluation.
template <int form, bool wide_z, bool evaluation = true>
[[gnu::noinline]] void pass2_form(float* y, const float*, std::size_t) {
    __m256i least = _mm256_set1_epi32(-1);
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t k = 0; k < per_block; k += step) {
            __m256d r[vectors];
            for (std::size_t v = 0; v < vectors; ++v) {
                __m256d z;
                if constexpr (wide_z) {
                    const __m256 z8 = _mm256_load_ps(buf[b].z + k + 8 * (v / 2));
                    z = _mm256_cvtps_pd(v % 2 ? _mm256_extractf128_ps(z8, 1) : _mm256_castps256_ps128(z8));
                } else {
                    z = _mm256_cvtps_pd(_mm_load_ps(buf[b].z + k + 4 * v));
                }
                __m256d B;
                if constexpr (form == -1)
                    B = _mm256_set1_pd(1);
                else if constexpr (form == 0)
                    B = avx2_fma::entries4(buf[b].index + k + 4 * v);
                else
                    B = entries_form<form>(buf[b].index + k + 4 * v);
                r[v] = evaluation ? avx2_fma::fast(B, z) : _mm256_add_pd(B, z);
                _mm_storeu_ps(y + per_block * b + k + 4 * v, _mm256_cvtpd_ps(r[v]));
            }
            for (std::size_t g = 0; g < groups; ++g)
                least = _mm256_min_epu32(least, avx2_fma::distance(r[2 * g], r[2 * g + 1]));
        }
    if (avx2_fma::any_sign(_mm256_cmpeq_epi32(least, _mm256_setzero_si256()))) y[0] = 0;
}

// Trial: the entries of a step's first group of eight by permutes of a
// sixteen-entry table held in registers (G[n] = 2^(n/16), exp2f's
// entries, exactly, with K added to the high words), the second group's
// by loads.
struct Words16 {
    alignas(32) std::uint32_t lo[16], hi[16];
};
constexpr Words16 words16 = [] {
    Words16 w{};
    for (std::size_t n = 0; n < 16; ++n) {
        const double g = n < 8 ? exp2f_table[n + 8] : 2 * exp2f_table[n - 8];
        const std::uint64_t e = std::bit_cast<std::uint64_t>(g);
        w.lo[n] = static_cast<std::uint32_t>(e);
        w.hi[n] = static_cast<std::uint32_t>(e >> 32) - static_cast<std::uint32_t>(n << 16);
    }
    return w;
}();
__attribute__((always_inline)) inline void permuted8(const std::int32_t* index, const __m256i T[4], __m256d B[2]) {
    const __m256i i8 = _mm256_load_si256(reinterpret_cast<const __m256i*>(index));
    const __m256i m = _mm256_permute4x64_epi64(_mm256_sub_epi32(i8, _mm256_set1_epi32(avx2_fma::largest_m - 1)), 0xD8);
    const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(m, 28));
    const __m256i lo =
        _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(T[0], m)),
                                             _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(T[1], m)), upper));
    __m256i hi =
        _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(T[2], m)),
                                             _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(T[3], m)), upper));
    hi = _mm256_add_epi32(hi, _mm256_slli_epi32(m, 16));
    B[0] = _mm256_castsi256_pd(_mm256_unpacklo_epi32(lo, hi));
    B[1] = _mm256_castsi256_pd(_mm256_unpackhi_epi32(lo, hi));
}
[[gnu::noinline]] void pass2_hybrid(float* y, const float*, std::size_t) {
    const __m256i T[4] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(words16.lo)),
                          _mm256_load_si256(reinterpret_cast<const __m256i*>(words16.lo + 8)),
                          _mm256_load_si256(reinterpret_cast<const __m256i*>(words16.hi)),
                          _mm256_load_si256(reinterpret_cast<const __m256i*>(words16.hi + 8))};
    __m256i least = _mm256_set1_epi32(-1);
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t k = 0; k < per_block; k += step) {
            __m256d B[vectors], r[vectors];
            permuted8(buf[b].index + k, T, B);
            B[2] = avx2_fma::entries4(buf[b].index + k + 8);
            B[3] = avx2_fma::entries4(buf[b].index + k + 12);
            for (std::size_t v = 0; v < vectors; ++v) {
                r[v] = avx2_fma::fast(B[v], _mm256_cvtps_pd(_mm_load_ps(buf[b].z + k + 4 * v)));
                _mm_storeu_ps(y + per_block * b + k + 4 * v, _mm256_cvtpd_ps(r[v]));
            }
            for (std::size_t g = 0; g < groups; ++g)
                least = _mm256_min_epu32(least, avx2_fma::distance(r[2 * g], r[2 * g + 1]));
        }
    if (avx2_fma::any_sign(_mm256_cmpeq_epi32(least, _mm256_setzero_si256()))) y[0] = 0;
}
using Vec8 = __m256 (*)(__m256);
Vec8 mvec8 = nullptr;
[[gnu::noinline]] void libmvec8(float* y, const float* x, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) _mm256_storeu_ps(y + i, mvec8(_mm256_loadu_ps(x + i)));
}
}  // namespace

int main() {
    mvec8 = exp2f_timing::libmvec<Vec8>("_ZGVdN8v_exp2f");
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> x(count), y(count);
    for (float& v : x) v = d(rng);
    using Fn = void (*)(float*, const float*, std::size_t);
    const Fn f[] = {exp2f_array_avx2_fma,
                    pass1,
                    pass2,
                    pass2_form<-1, false>,
                    pass2_form<0, false, false>,
                    pass2_form<0, false>,
                    pass2_form<1, false>,
                    pass2_form<2, false>,
                    pass2_form<0, true>,
                    pass2_hybrid,
                    libmvec8};
    const char* names[] = {"kernel", "pass 1", "pass 2", "  B = 1", "  B + z", "form0",
                           "pairs",  "bcast",  "widez",  "hybrid",  "libmvec8"};
    constexpr int kinds = sizeof f / sizeof f[0];
    double best[kinds];
    std::fill(best, best + kinds, 1e30);
    const double clock = ghz();
    for (int rep = 0; rep < 2000; ++rep)
        for (int j = 0; j < kinds; ++j) {
            if (j == kinds - 1 && !mvec8) continue;
            const double t = now();
            f[j](y.data(), x.data(), count);
            best[j] = std::min(best[j], now() - t);
        }
    std::printf("clock %.3f GHz (%zu blocks)\n", clock, blocks);
    for (int j = 0; j < kinds; ++j)
        std::printf("%-12s %6.2f cycles per 16 arguments\n", names[j], best[j] * clock / (count / step));
}
