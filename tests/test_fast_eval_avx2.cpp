// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The AVX2 batch variant's fast evaluation on its own, over every argument
// it evaluates (|x| <= 126, which includes every x that reaches the exact
// steps' main path in [-126, 126]): its y' stays within the error bound
// that its rounding test relies on (4.6 units in the last place of y',
// proven at the top of batch/avx2_fma.cpp), and every lane the test
// leaves unflagged narrows to the exact steps' binary32 value; its z is
// exp2f's and its entry B is F[r] 2^K, times fl(2^(1/2)) where bit 3 of m is
// set, rounded, bit for bit (the values its proof is about).  Prints how
// many lanes the test flags and the largest difference found.
//
// Built from the library's source with -mavx2 -mfma, run on a processor
// with both (skipped elsewhere); the exact steps are exp2f_core.hpp's.
#include "batch/avx2_fma.cpp"  // NOLINT(bugprone-suspicious-include): the stages have internal linkage

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "sweep.h"

namespace {

// The exact steps' binary64 value before its narrowing (exp2f_main_path).
double exact_unrounded(float x) {
    const float t = x + exp2f_shift;
    const std::uint32_t tbits = std::bit_cast<std::uint32_t>(t);
    const double s = std::bit_cast<double>(exp2f_scaled_table[tbits & 15] + (static_cast<std::uint64_t>(tbits) << 48));
    return exp2f_evaluate(s, static_cast<double>(x - (t - exp2f_shift)));
}

// The entry that the proof is about, for m = 16 K + 8 b + r: F[r] 2^K
// (exact), times root2 if b, rounded once.
double entry(float x) {
    const std::int32_t m = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(x + exp2f_shift) - 0x49400000u);
    const double scaled = std::ldexp(exp2f_table[(m & 7) + 8], m >> 4);
    return m & 8 ? scaled * avx2_fma::root2 : scaled;
}

TEST(FastEvaluationAvx2, WithinItsBoundAndDecidedOnlyWhereTheExactStepsAgree) {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
        GTEST_SKIP() << "this processor has no AVX2 and FMA: the variant cannot run here";
    // The main path by the pattern without its sign, 0x33000001 up to
    // 0x42FC0000 (126) for both signs, in blocks of 16.
    constexpr std::uint32_t first = 0x33000000, end = exp2f_normal_limit + 1;
    constexpr std::uint32_t chunks = (end - first + exp2f_sweep::chunk_size - 1) / exp2f_sweep::chunk_size;
    std::atomic<std::uint32_t> flagged{0}, beyond{0}, wrong{0}, wrong_entry{0}, shown{0};
    std::mutex m;
    double largest = 0;
    std::uint32_t largest_at = 0;
    exp2f_sweep::for_each_chunk(0, 2 * chunks, exp2f_sweep::default_threads(), [&](unsigned c) {
        const exp2f_fpmode::DefaultMode mode;
        const std::uint32_t sign = c < chunks ? 0 : 0x80000000;
        const std::uint32_t lo = first + (c % chunks) * exp2f_sweep::chunk_size;
        const std::uint32_t hi = lo + exp2f_sweep::chunk_size < end ? lo + exp2f_sweep::chunk_size : end;
        const avx2_fma::Table16 T = avx2_fma::load_table16();
        std::uint32_t n_flagged = 0, n_beyond = 0, n_wrong = 0, n_wrong_entry = 0, at = 0;
        double most = 0;
        for (std::uint32_t p = lo; p < hi; p += step) {
            alignas(32) float x[step];
            for (std::uint32_t i = 0; i < step; ++i) x[i] = std::bit_cast<float>((p + i) | sign);
            __m256 z32[groups];
            __m256d z[vectors], B[vectors];
            alignas(32) double y[step], Bs[step];
            alignas(32) float zs[step];
            avx2_fma::reduce(x, T, z32, B);
            for (std::size_t g = 0; g < groups; ++g) _mm256_store_ps(zs + 8 * g, z32[g]);
            for (std::size_t v = 0; v < vectors; ++v) {
                z[v] = _mm256_cvtps_pd(_mm_load_ps(zs + 4 * v));
                _mm256_store_pd(Bs + 4 * v, B[v]);
            }
            unsigned near = 0;
            for (std::size_t g = 0; g < groups; ++g) {
                const __m256d y0 = avx2_fma::fast(B[2 * g], z[2 * g]), y1 = avx2_fma::fast(B[2 * g + 1], z[2 * g + 1]);
                _mm256_store_pd(y + 8 * g, y0);
                _mm256_store_pd(y + 8 * g + 4, y1);
                const __m256i w = avx2_fma::near_boundary(y0, y1);
                near |= avx2_fma::argument_order(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(w))))
                        << (8 * g);
            }
            for (std::uint32_t i = 0; i < step; ++i) {
                const std::uint32_t ix = std::bit_cast<std::uint32_t>(x[i]);
                if ((ix & 0x7FFFFFFF) <= exp2f_tiny || (ix & 0x7FFFFFFF) >= end)
                    continue;  // not the main path, or not evaluated here
                const float t = x[i] + exp2f_shift;
                if (std::bit_cast<std::uint64_t>(Bs[i]) != std::bit_cast<std::uint64_t>(entry(x[i])) ||
                    std::bit_cast<std::uint32_t>(zs[i]) != std::bit_cast<std::uint32_t>(x[i] - (t - exp2f_shift))) {
                    ++n_wrong_entry;
                    if (shown.fetch_add(1) < 5)
                        std::printf("x = 0x%08x (%a): B = %a (want %a), z = %a\n", ix, static_cast<double>(x[i]), Bs[i],
                                    entry(x[i]), static_cast<double>(zs[i]));
                }
                const double exact = exact_unrounded(x[i]);
                const double ulps = std::fabs(y[i] - exact) / std::ldexp(1.0, std::ilogb(y[i]) - 52);
                if (ulps > most) most = ulps, at = ix;
                if (ulps >= 4.6) ++n_beyond;
                if (near >> i & 1)
                    ++n_flagged;
                else if (std::bit_cast<std::uint32_t>(static_cast<float>(y[i])) !=
                         std::bit_cast<std::uint32_t>(exp2f_main_path(x[i])))
                    ++n_wrong;
            }
        }
        flagged += n_flagged;
        beyond += n_beyond;
        wrong += n_wrong;
        wrong_entry += n_wrong_entry;
        const std::lock_guard<std::mutex> lock(m);
        if (most > largest) largest = most, largest_at = at;
    });
    std::printf(
        "%u arguments of the main path flagged for the exact steps; largest |y' - y| %.3f ulp(y'), at x = 0x%08x\n",
        flagged.load(), largest, largest_at);
    EXPECT_EQ(beyond.load(), 0u) << "differences of 4.6 ulp or more: the error bound does not hold";
    EXPECT_EQ(wrong.load(), 0u) << "unflagged lanes whose narrowing differs from the exact steps'";
    EXPECT_EQ(wrong_entry.load(), 0u) << "lanes whose B or z is not the one of the proof";
}

}  // namespace
