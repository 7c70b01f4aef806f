// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f_constexpr and the span form of exp2f_array (exp2f.hpp).
//
// At compile time: the edge cases' bits and every integer power, by
// static_assert, and a table of 5120 results over the whole range, which is
// compared at run time with the library's exp2f on the same arguments.  (All
// 2^32 arguments at run time are test_exhaustive.cpp, built with
// EXP2F_EXHAUSTIVE_CONSTEXPR.)  The span form: exp2f's bits, in place too,
// and a size mismatch stops the program, naming both sizes, before anything
// is written.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "digest.h"
#include "edge_cases.h"
#include "exp2f.hpp"

namespace {

constexpr std::uint32_t eval(std::uint32_t x) {
    return std::bit_cast<std::uint32_t>(exp2f_constexpr(std::bit_cast<float>(x)));
}

// The index of the first edge case whose result at compile time is not its
// bits (a quiet NaN where any is expected), or -1.
constexpr int first_wrong_edge_case() {
    for (std::size_t i = 0; i < std::size(exp2f_edge::cases); ++i) {
        const exp2f_edge::Case& c = exp2f_edge::cases[i];
        const std::uint32_t y = eval(c.x);
        if (c.want == exp2f_edge::any_quiet_nan ? !exp2f_edge::is_quiet_nan(y) : y != c.want)
            return static_cast<int>(i);
    }
    return -1;
}
static_assert(first_wrong_edge_case() == -1, "an edge case differs at compile time");

// The first integer n in [-149, 127] for which the result is not exactly
// 2^n, or 0 (2^0 = 1 is an edge case).
constexpr int first_wrong_power() {
    for (int n = -149; n <= 127; ++n)
        if (n != 0 && eval(std::bit_cast<std::uint32_t>(static_cast<float>(n))) != exp2f_edge::power_of_two_bits(n))
            return n;
    return 0;
}
static_assert(first_wrong_power() == 0, "an integer power differs at compile time");

// What the example promises: the run-time result for this argument.
static_assert(std::bit_cast<std::uint32_t>(exp2f_constexpr(0x1.07107cp-1f)) == 0x3fb6c246);

// Arguments over the whole range, and their results, all formed at compile
// time: 1024 patterns at an odd stride through all 2^32 (every class:
// NaNs, infinities, overflow, underflow, tiny); 1024 patterns evenly spaced
// over the main path's positive arguments (2^-25, 128) and 1024 over its
// negative ones (-150, -2^-25), so every binade has about 30 of each
// sign; and 2048 values evenly spaced over [-151, 129], where most
// arguments of the main path have large magnitudes.
struct Result {
    std::uint32_t x, y;
};
constexpr std::size_t table_size = std::size_t{5} * 1024;
constexpr std::array<Result, table_size> make_table() {
    std::array<Result, table_size> t{};
    std::size_t k = 0;
    const auto add = [&](std::uint32_t x) { t[k++] = {x, eval(x)}; };
    for (std::uint32_t i = 0; i < 1024; ++i) add(0x1235u + i * 0x400001u);
    for (std::uint32_t i = 0; i < 1024; ++i) add(0x33000001u + i * ((0x43000000u - 0x33000001u) / 1024));
    for (std::uint32_t i = 0; i < 1024; ++i) add(0xB3000001u + i * ((0xC3160000u - 0xB3000001u) / 1024));
    for (int i = 0; i < 2048; ++i)
        add(std::bit_cast<std::uint32_t>(static_cast<float>(-151.0 + 280.0 * (i + 0.3) / 2048)));
    return t;
}
constexpr std::array<Result, table_size> table = make_table();

TEST(Constexpr, CompileTimeTableEqualsExp2fAtRunTime) {
    int wrong = 0;
    for (const Result& r : table) {
        const std::uint32_t got = exp2f_sweep::fold_nan(exp2f_edge::call(r.x));
        if (got != exp2f_sweep::fold_nan(r.y) && ++wrong <= 20)
            ADD_FAILURE() << std::hex << "x = 0x" << r.x << ": exp2f_constexpr gives 0x" << r.y
                          << " at compile time, exp2f 0x" << got;
    }
    EXPECT_EQ(wrong, 0) << "of " << table_size;
}

std::vector<float> arguments() {
    std::vector<float> x;
    for (const exp2f_edge::Case& c : exp2f_edge::cases) x.push_back(std::bit_cast<float>(c.x));
    for (const Result& r : table) x.push_back(std::bit_cast<float>(r.x));
    return x;
}

TEST(SpanArray, GivesTheBitsOfExp2fInPlaceAndNot) {
    const std::vector<float> x = arguments();
    std::vector<float> y(x.size()), z = x;
    exp2f_array(y, x);
    exp2f_array(z, z);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::uint32_t want = exp2f_sweep::fold_nan(exp2f_edge::call(std::bit_cast<std::uint32_t>(x[i])));
        EXPECT_EQ(exp2f_sweep::fold_nan(std::bit_cast<std::uint32_t>(y[i])), want) << i;
        EXPECT_EQ(exp2f_sweep::fold_nan(std::bit_cast<std::uint32_t>(z[i])), want) << i << ", in place";
    }
}

// The death tests' child: the output array, still holding its guard value
// when std::abort raises SIGABRT if nothing was written; the handler exits
// with a status that says which.
constexpr float untouched = -7.0f;
float* output = nullptr;
std::size_t output_size = 0;
extern "C" void on_abort(int) {
    for (std::size_t i = 0; i < output_size; ++i)
        if (std::bit_cast<std::uint32_t>(output[i]) != std::bit_cast<std::uint32_t>(untouched)) _exit(4);
    _exit(3);
}

TEST(SpanArrayDeathTest, SizeMismatchStopsBeforeWritingAnything) {
    const std::vector<float> x(8, 1.0f);
    for (std::size_t n : {std::size_t{7}, std::size_t{9}, std::size_t{0}}) {
        std::vector<float> y(n + 1, untouched);  // one more than the span, to see writes past its end
        EXPECT_EXIT(
            {
                output = y.data();
                output_size = y.size();
                std::signal(SIGABRT, on_abort);
                exp2f_array(std::span<float>(y.data(), n), x);
            },
            testing::ExitedWithCode(3),
            "exp2f_array: the output span has " + std::to_string(n) + " elements, the input span 8")
            << "output span of " << n << " for 8 arguments";
    }
}

}  // namespace
