// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The NEON batch variant's stages on their own, over every argument of the
// main path, four lanes at a time as the variant evaluates them: its y
// stays within the error bound that the rounding test relies on (6.4
// units in the last place of y, proven at the top of
// batch/neon.cpp), and wherever the test decides, y and the exact
// steps' r narrow to the same binary32 value.  Prints how many arguments
// the test leaves to scalar exp2f, and the largest difference found.  A
// sample of every 61st argument runs where the whole set takes minutes
// (under emulation).
//
// Built from the library's source (AArch64); the exact steps are those of
// scalar/binary64_steps.h, compiled here with the library's options (no
// contraction).
#include "batch/neon.cpp"  // NOLINT(bugprone-suspicious-include): the stages have internal linkage

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "scalar/binary64_steps.h"
#include "sweep.h"

namespace {

// |a - b| in units of ulp(a), for a positive binary64 a of the normal range.
double ulps(double a, double b) {
    const std::uint64_t exponent = std::bit_cast<std::uint64_t>(a) & 0x7FF0000000000000u;
    return std::fabs(a - b) / std::bit_cast<double>(exponent - (std::uint64_t{52} << 52));
}

struct Sweep {
    std::uint32_t undecided = 0, beyond = 0, wrong = 0;
    double largest = 0;
    std::uint32_t largest_at = 0;
};

// Every stride-th argument of the main path, by the pattern without its
// sign: 0x33000001..0x42FFFFFF for both signs, and up to 0x4315FFFF for
// negative x; four consecutive ones per evaluation.
Sweep sweep(std::uint32_t stride) {
    constexpr std::uint32_t first = 0x33000001, end = 0x43000000, sub_end = 0x43160000;
    constexpr std::uint32_t chunks = (sub_end - first + exp2f_sweep::chunk_size - 1) / exp2f_sweep::chunk_size;
    std::atomic<std::uint32_t> undecided{0}, beyond{0}, wrong{0};
    std::mutex m;
    Sweep total;
    exp2f_sweep::for_each_chunk(0, 2 * chunks, exp2f_sweep::default_threads(), [&](unsigned c) {
        const neon::table T = neon::load_table();
        const std::uint32_t sign = c < chunks ? 0 : 0x80000000, limit = sign ? sub_end : end;
        const std::uint32_t lo = first + (c % chunks) * exp2f_sweep::chunk_size;
        const std::uint32_t hi = lo + exp2f_sweep::chunk_size < limit ? lo + exp2f_sweep::chunk_size : limit;
        std::uint32_t n_undecided = 0, n_beyond = 0, n_wrong = 0, at = 0;
        double most = 0;
        for (std::uint32_t p = lo; p < hi; p += 4 * stride) {
            float x[4];
            for (std::uint32_t i = 0; i < 4; ++i)
                x[i] = std::bit_cast<float>((p + i * stride < hi ? p + i * stride : p) | sign);
            const neon::unrounded y = neon::evaluate4(vld1q_f32(x), T);
            double ys[4];
            vst1q_f64(ys, y.lo);
            vst1q_f64(ys + 2, y.hi);
            std::uint32_t clear[4];
            vst1q_u32(clear, neon::clear_of_boundary({neon::tested(y.lo), neon::tested(y.hi)}));
            for (std::uint32_t i = 0; i < 4 && p + i * stride < hi; ++i) {
                const double r = exact_unrounded(x[i]), d = ulps(ys[i], r);
                if (d > most) most = d, at = std::bit_cast<std::uint32_t>(x[i]);
                if (d >= 6.4) ++n_beyond;
                if (!clear[i])
                    ++n_undecided;
                else if (std::bit_cast<std::uint32_t>(static_cast<float>(ys[i])) !=
                         std::bit_cast<std::uint32_t>(static_cast<float>(r)))
                    ++n_wrong;
            }
        }
        undecided += n_undecided;
        beyond += n_beyond;
        wrong += n_wrong;
        const std::lock_guard<std::mutex> lock(m);
        if (most > total.largest) total.largest = most, total.largest_at = at;
    });
    total.undecided = undecided, total.beyond = beyond, total.wrong = wrong;
    return total;
}

TEST(NeonEvaluation, WithinItsBoundAndDecidedOnlyWhereTheExactStepsAgree) {
    const Sweep s = sweep(1);
    std::printf("%u arguments of the main path left to scalar exp2f; largest |y - r| %.3f ulp(y), at x = 0x%08x\n",
                s.undecided, s.largest, s.largest_at);
    EXPECT_EQ(s.beyond, 0u) << "differences of 6.4 ulp or more: the error bound does not hold";
    EXPECT_EQ(s.wrong, 0u) << "decided roundings that differ from the exact steps'";
}

// The same on every 61st argument, where an emulator takes minutes for
// all: a fault of the table or the evaluation moves y beyond the bound on
// every lane it touches, long before it changes a result's bits.
TEST(NeonEvaluationSample, WithinItsBoundAndDecidedOnlyWhereTheExactStepsAgree) {
    const Sweep s = sweep(61);
    EXPECT_EQ(s.beyond, 0u) << "differences of 6.4 ulp or more: the error bound does not hold";
    EXPECT_EQ(s.wrong, 0u) << "decided roundings that differ from the exact steps'";
}

}  // namespace
