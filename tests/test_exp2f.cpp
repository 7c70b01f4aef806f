// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f at the edges of its domain (edge_cases.h), with the IEEE exceptions
// it raises where the platform records them; every integer power; and many
// threads at once.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "edge_cases.h"
#include "records_exceptions.h"
#include "exp2f.h"

#ifndef EXP2F_TEST_INTEGER_MAIN_PATH
#define EXP2F_TEST_INTEGER_MAIN_PATH 0
#endif

namespace {

using exp2f_edge::call;

// Tests compare these strings rather than raw integers. All eight hex digits are printed, so equal
// strings mean equal bits, NaNs included, and a failure also shows the value: 0x3F000000 is 0.5.
std::string hex(std::uint32_t b) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "0x%08x (%a)", b, static_cast<double>(std::bit_cast<float>(b)));
    return buf;
}

using exp2f_edge::any_quiet_nan;

// The table's exception bits as this platform's FE_* set.
int fe_flags(unsigned f) {
    // Combined table values set several bits: underflow is 2 | 1, so it becomes FE_UNDERFLOW |
    // FE_INEXACT.
    return ((f & exp2f_edge::inexact) ? FE_INEXACT : 0) | ((f & exp2f_edge::underflow_only) ? FE_UNDERFLOW : 0) |
           ((f & exp2f_edge::overflow_only) ? FE_OVERFLOW : 0) | ((f & exp2f_edge::invalid) ? FE_INVALID : 0);
}

std::string flag_names(int f) {
    std::string s;
    if (f & FE_INVALID) s += "invalid ";
    if (f & FE_DIVBYZERO) s += "divbyzero ";
    if (f & FE_OVERFLOW) s += "overflow ";
    if (f & FE_UNDERFLOW) s += "underflow ";
    if (f & FE_INEXACT) s += "inexact ";
    return s.empty() ? "none" : s;
}

TEST(Exp2f, EdgeCasesBits) {
    for (const exp2f_edge::Case& c : exp2f_edge::cases) {
        const std::uint32_t got = call(c.x);
        SCOPED_TRACE(std::string(c.what) + ": exp2f(" + hex(c.x) + ") = " + hex(got));
        // The marker 0xFFFFFFFF is itself a NaN pattern, so it must be tested for before any
        // comparison of bits; 0x7FC00000 would otherwise fail against it.
        if (c.want == any_quiet_nan)
            EXPECT_TRUE(exp2f_edge::is_quiet_nan(got)) << "expected a quiet NaN";
        else
            EXPECT_EQ(hex(got), hex(c.want));
    }
}

// Arguments that take the main path: 2^-25 < |x| < 128, and -150 < x <= -128.
bool on_main_path(std::uint32_t x) {
    const std::uint32_t ax = x & 0x7FFFFFFF;
    return (ax > 0x33000000 && ax < 0x43000000) || (x > 0xC3000000 && x < 0xC3160000);
}

TEST(Exp2f, EdgeCasesFlags) {
    if (!records_exceptions()) GTEST_SKIP() << "this platform's arithmetic records no IEEE exceptions";
    for (const exp2f_edge::Case& c : exp2f_edge::cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        call(c.x);
        const int flags = std::fetestexcept(FE_ALL_EXCEPT);
        SCOPED_TRACE(std::string(c.what) + ": exp2f(" + hex(c.x) + ")");
        // A main path of integer arithmetic (the integer evaluation built
        // for a processor with an FPU, EXP2F_FORCE_INTEGER) raises nothing.
        const bool integer_main_path = EXP2F_TEST_INTEGER_MAIN_PATH && on_main_path(c.x);
        EXPECT_EQ(flag_names(flags), flag_names(integer_main_path ? 0 : fe_flags(c.flags)));
    }
}

TEST(Exp2f, EveryIntegerPowerIsExact) {
    const bool check_flags = records_exceptions();
    for (int n = -149; n <= 127; ++n) {
        const float x = static_cast<float>(n);
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::uint32_t got = call(std::bit_cast<std::uint32_t>(x));
        const int flags = std::fetestexcept(FE_ALL_EXCEPT);
        // Both sides of the subnormal boundary are covered: -126 wants 127 - 126 = 1 in the
        // exponent field, 0x00800000, and -127 wants 1 << 22, 0x00400000.
        EXPECT_EQ(hex(got), hex(exp2f_edge::power_of_two_bits(n))) << "n = " << n;
        if (check_flags) {
            EXPECT_EQ(flags, 0) << "exact result raised flags, n = " << n;
        }
    }
}

TEST(Exp2f, ThreadsGetTheBitsOfOneThread) {
    // A spread of patterns over the whole domain, computed alone and then by
    // many threads started together.
    std::vector<std::uint32_t> inputs;
    // The counter has 64 bits because a 32-bit one would wrap and never reach 2^32. This gives
    // 261,713 patterns.
    for (std::uint64_t p = 0; p < (1ull << 32); p += 16411) inputs.push_back(static_cast<std::uint32_t>(p));
    std::vector<std::uint32_t> alone(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) alone[i] = call(inputs[i]);

    constexpr int nthreads = 16;
    // Rows are sized before any thread starts and each thread writes only its own, so no lock is
    // needed.
    std::vector<std::vector<std::uint32_t>> got(nthreads, std::vector<std::uint32_t>(inputs.size()));
    std::latch start(nthreads);
    std::vector<std::thread> pool;
    pool.reserve(nthreads);
    for (int t = 0; t < nthreads; ++t)
        pool.emplace_back([&, t] {
            // The latch opens when all 16 workers have arrived; the main thread is not counted.
            start.arrive_and_wait();
            // Each pass overwrites the row, so the comparison sees the last one.
            for (int rep = 0; rep < 4; ++rep)
                for (std::size_t i = 0; i < inputs.size(); ++i) got[t][i] = call(inputs[i]);
        });
    for (auto& th : pool) th.join();
    for (int t = 0; t < nthreads; ++t) EXPECT_EQ(got[t], alone) << "thread " << t;
}

}  // namespace
