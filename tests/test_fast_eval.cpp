// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The fast evaluation's stages on their own, over every argument of the
// main path: y' stays within the error bound that the rounding test relies
// on (3.2 units in the last place of y', proven in scalar/fast_steps.h),
// and wherever the test decides, y' and the exact steps' y round to the
// same binary32 value.  Prints how many arguments the test leaves to the
// exact steps, and the largest difference found.
//
// Built from the library's source, on a processor with FMA (skipped
// elsewhere); the exact steps come from the library it links.
#include "scalar/fast_fma.cpp"  // NOLINT(bugprone-suspicious-include): the stages have internal linkage

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "sweep.h"
#include "variant_needs.h"

namespace {

float rounded(std::uint32_t ix, double y) { return ix > exp2f_small_results ? narrow_small(y) : static_cast<float>(y); }

// The rounding test that the evaluation applies to an argument's result
// range: below 2^-126 (x < -126) and the normal results.
bool fast_decides(std::uint32_t ix, double y) {
    return ix > exp2f_small_results ? fast_decides_small(y) : fast_decides_normal(y);
}

TEST(FastEvaluation, WithinItsBoundAndDecidedOnlyWhereTheExactStepsAgree) {
    // cppcheck-suppress knownConditionTrueFalse ; it depends on the processor, which cppcheck's configuration leaves out
    if (const char* why = exp2f_test::variant_cannot_run_here()) GTEST_SKIP() << why;
    // The main path by the pattern without its sign: 0x33000001..0x42FFFFFF
    // for both signs, and up to 0x4315FFFF for negative x.
    constexpr std::uint32_t first = 0x33000001, end = 0x43000000, sub_end = 0x43160000;
    constexpr std::uint32_t chunks = (sub_end - first + exp2f_sweep::chunk_size - 1) / exp2f_sweep::chunk_size;
    std::atomic<std::uint32_t> undecided{0}, beyond{0}, wrong{0};
    std::mutex m;
    double largest = 0;
    std::uint32_t largest_at = 0;
    exp2f_sweep::for_each_chunk(0, 2 * chunks, exp2f_sweep::default_threads(), [&](unsigned c) {
        const std::uint32_t sign = c < chunks ? 0 : 0x80000000, limit = sign ? sub_end : end;
        const std::uint32_t lo = first + (c % chunks) * exp2f_sweep::chunk_size;
        const std::uint32_t hi = lo + exp2f_sweep::chunk_size < limit ? lo + exp2f_sweep::chunk_size : limit;
        std::uint32_t n_undecided = 0, n_beyond = 0, n_wrong = 0, at = 0;
        double most = 0;
        for (std::uint32_t p = lo; p < hi; ++p) {
            const std::uint32_t ix = p | sign;
            const float x = std::bit_cast<float>(ix);
            const double fast = fast_unrounded(x), exact = exact_unrounded(x);
            const double ulps = std::fabs(fast - exact) / std::ldexp(1.0, std::ilogb(fast) - 52);
            if (ulps > most) most = ulps, at = ix;
            if (ulps >= 3.2) ++n_beyond;
            if (!fast_decides(ix, fast))
                ++n_undecided;
            else if (std::bit_cast<std::uint32_t>(rounded(ix, fast)) !=
                     std::bit_cast<std::uint32_t>(rounded(ix, exact)))
                ++n_wrong;
        }
        undecided += n_undecided;
        beyond += n_beyond;
        wrong += n_wrong;
        const std::lock_guard<std::mutex> lock(m);
        if (most > largest) largest = most, largest_at = at;
    });
    std::printf("%u arguments of the main path left to the exact steps; largest |y' - y| %.3f ulp(y'), at x = 0x%08x\n",
                undecided.load(), largest, largest_at);
    EXPECT_EQ(beyond.load(), 0u) << "differences of 3.2 ulp or more: the error bound does not hold";
    EXPECT_EQ(wrong.load(), 0u) << "decided roundings that differ from the exact steps'";
}

}  // namespace
