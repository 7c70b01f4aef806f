// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The integer evaluation's two stages, on their own, over the arguments of
// the main path: the fixed-point value stays within the error bound that its
// rounding decisions rely on, for every argument; the exact steps give the
// floating-point evaluation's result where the fixed-point stage leaves the
// decision to them and on a third of the other arguments too.  The
// reduction in binary32 arithmetic against the one on the fields of x.  Also
// the products formed from 16-bit halves, as on Cortex-M0, against the full
// products.
//
// Built from the library's source with the integer evaluation compiled in.
#define EXP2F_INTEGER_EVAL 1
#include "s_exp2f.cpp"  // NOLINT(bugprone-suspicious-include): the test needs the routine's internal stages, which have internal linkage

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "sweep.h"

namespace {

namespace ie = exp2f_integer;

// r, the binary64 value of the algorithm's steps before the scaling by 2^k,
// as the integer r 2^62 (r is in (0.69, 1.39) with 53 significant bits).
std::uint64_t r_times_2_62(float x) {
    const float t = x + exp2f_shift;
    const double s = exp2f_table[(std::bit_cast<std::uint32_t>(t) + 8) & 15];
    const double z = x - (t - exp2f_shift);
    const double r = exp2f_evaluate(s, z);
    const std::uint64_t b = std::bit_cast<std::uint64_t>(r);
    const int e = static_cast<int>(b >> 52) - 1075;  // r = (significand) 2^e, e in {-53, -52}
    return ((b & 0xFFFFFFFFFFFFFull) | 1ull << 52) << (e + 62);
}

TEST(IntegerEvaluation, FixedPointWithinItsBoundAndExactStepsMatchTheFloatingPointSteps) {
    std::atomic<std::uint64_t> arguments{0}, undecided{0}, undecided_subnormal{0}, beyond_bound{0}, exact_wrong{0};
    std::atomic<std::uint64_t> largest_error{0};
    std::atomic<std::uint32_t> first_beyond{0}, first_wrong{0};
    exp2f_sweep::for_each_chunk(0, exp2f_sweep::chunk_count, exp2f_sweep::default_threads(), [&](unsigned c) {
        std::uint64_t n_args = 0, n_und = 0, n_und_sub = 0, n_beyond = 0, n_wrong = 0, worst = 0;
        for (std::uint32_t i = 0; i < exp2f_sweep::chunk_size; ++i) {
            const std::uint32_t ix = c * exp2f_sweep::chunk_size + i;
            if (!exp2f_on_main_path(ix)) continue;
            ++n_args;
            const float x = std::bit_cast<float>(ix);
            const std::uint64_t want_n = r_times_2_62(x);
            const std::uint64_t n = ie::approximate(ix).n << 7;  // r 2^55 to the scale of want_n
            const std::uint64_t err = n > want_n ? n - want_n : want_n - n;
            if (err > worst) worst = err;
            if (err >= std::uint64_t{1} << 27 && n_beyond++ == 0) first_beyond = ix;
            std::uint32_t decided;
            const bool undecided_here = !ie::fixed_point(ix, decided);
            if (undecided_here) {
                ++n_und;
                if (x < -126.0f) ++n_und_sub;
            }
            // The exact steps where they decide, and on every third pattern
            // besides (they are slow on the host).
            if ((undecided_here || ix % 3 == 0) &&
                ie::exact_main_path(ix) != std::bit_cast<std::uint32_t>(exp2f_main_path(x)) && n_wrong++ == 0)
                first_wrong = ix;
        }
        arguments += n_args;
        undecided += n_und;
        undecided_subnormal += n_und_sub;
        beyond_bound += n_beyond;
        exact_wrong += n_wrong;
        for (std::uint64_t w = largest_error; worst > w && !largest_error.compare_exchange_weak(w, worst);) {}
    });
    std::printf(
        "main path: %llu arguments; fixed point undecided for %llu (%llu with x < -126); "
        "largest |n - r 2^62| = %llu (bound 2^27 = 134217728)\n",
        static_cast<unsigned long long>(arguments.load()), static_cast<unsigned long long>(undecided.load()),
        static_cast<unsigned long long>(undecided_subnormal.load()),
        static_cast<unsigned long long>(largest_error.load()));
    EXPECT_EQ(arguments.load(), 538312702u);
    EXPECT_EQ(beyond_bound.load(), 0u) << "first at 0x" << std::hex << first_beyond.load();
    EXPECT_EQ(exact_wrong.load(), 0u) << "first at 0x" << std::hex << first_wrong.load();
}

// The two reductions, on the fields of x and in binary32 arithmetic (the one
// targets with binary32 hardware use), give the same m and Z for every
// argument of the main path.
TEST(IntegerEvaluation, ReductionInBinary32EqualsTheReductionOnTheFields) {
    std::atomic<std::uint64_t> differ{0};
    std::atomic<std::uint32_t> first{0};
    exp2f_sweep::for_each_chunk(0, exp2f_sweep::chunk_count, exp2f_sweep::default_threads(), [&](unsigned c) {
        std::uint64_t n = 0;
        for (std::uint32_t i = 0; i < exp2f_sweep::chunk_size; ++i) {
            const std::uint32_t ix = c * exp2f_sweep::chunk_size + i;
            if (!exp2f_on_main_path(ix)) continue;
            const ie::Reduction a = ie::reduce_fields(ix), b = ie::reduce_binary32(ix);
            if ((a.m != b.m || a.Z != b.Z) && n++ == 0) first = ix;
        }
        differ += n;
    });
    EXPECT_EQ(differ.load(), 0u) << "first at 0x" << std::hex << first.load();
}

// The narrow products over the operand ranges they serve (mulhi: |a| <=
// 2^30, 0 <= b < 2^27, or b < 2^16 for mulhi16; the others: any words), at the ends of the ranges
// and for a million pseudo-random pairs.
TEST(IntegerEvaluation, ProductsFromSixteenBitHalvesAreExact) {
    const std::int32_t a_edges[] = {-(1 << 30), -(1 << 30) + 1, -65537, -65536,        -65535, -1, 0,
                                    1,          65535,          65536,  (1 << 30) - 1, 1 << 30};
    const std::int32_t b_edges[] = {0, 1, 65535, 65536, 65537, (1 << 27) - 65536, (1 << 27) - 1};
    const std::int32_t word_edges[] = {INT32_MIN, INT32_MIN + 1, -65536, -1, 0, 1, 65535, 65536, INT32_MAX};
    int failures = 0;
    auto check = [&](std::int32_t a, std::int32_t b, bool mulhi_range) {
        const std::int64_t p = std::int64_t{a} * b;
        const std::uint64_t up = std::uint64_t{static_cast<std::uint32_t>(a)} * static_cast<std::uint32_t>(b);
        bool ok = ie::narrow::mul64(a, b) == p &&
                  ie::narrow::mul32(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)) == up;
        if (mulhi_range) ok = ok && ie::narrow::mulhi(a, b) == static_cast<std::int32_t>(p >> 32);
        if (mulhi_range && b < 65536) ok = ok && ie::narrow::mulhi16(a, b) == static_cast<std::int32_t>(p >> 32);
        if (!ok && failures++ < 10) ADD_FAILURE() << "a = " << a << ", b = " << b;
    };
    for (std::int32_t a : a_edges)
        for (std::int32_t b : b_edges) check(a, b, true);
    for (std::int32_t a : word_edges)
        for (std::int32_t b : word_edges) check(a, b, false);
    std::uint32_t s = 1;
    for (int i = 0; i < 1000000; ++i) {
        s = s * 1664525u + 1013904223u;
        const std::uint32_t ra = s;
        s = s * 1664525u + 1013904223u;
        const std::uint32_t rb = s;
        check(static_cast<std::int32_t>(ra) >> 1, static_cast<std::int32_t>(rb >> 5), true);
        check(static_cast<std::int32_t>(ra) >> 1, static_cast<std::int32_t>(rb >> 16), true);
        check(static_cast<std::int32_t>(ra), static_cast<std::int32_t>(rb), false);
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
