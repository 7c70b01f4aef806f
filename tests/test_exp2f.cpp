// exp2f at the edges of its domain, with the IEEE exceptions it raises on
// this host; every integer power; and many threads at once.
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

#include "exp2f.h"

namespace {

std::uint32_t call(std::uint32_t x) {
    volatile std::uint32_t in = x;  // keeps a signalling NaN argument unconverted
    return std::bit_cast<std::uint32_t>(exp2f(std::bit_cast<float>(static_cast<std::uint32_t>(in))));
}

std::string hex(std::uint32_t b) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "0x%08x (%a)", b, static_cast<double>(std::bit_cast<float>(b)));
    return buf;
}

constexpr std::uint32_t any_quiet_nan = 0xFFFFFFFF;  // sign and payload are the platform's
constexpr int none = 0;
constexpr int inexact = FE_INEXACT;
constexpr int overflow = FE_OVERFLOW | FE_INEXACT;
constexpr int underflow = FE_UNDERFLOW | FE_INEXACT;
constexpr int invalid = FE_INVALID;

struct Case {
    std::uint32_t x, want;
    int flags;
    const char* what;
};

const Case cases[] = {
    {0x00000000, 0x3F800000, none, "+0"},
    {0x80000000, 0x3F800000, none, "-0"},
    {0x00000001, 0x3F800000, inexact, "smallest subnormal, x + 1"},
    {0x33000000, 0x3F800000, inexact, "2^-25, x + 1"},
    {0xB3000000, 0x3F800000, inexact, "-2^-25: x + 1 is a tie that goes to 1"},
    {0x33000001, 0x3F800000, inexact, "just above 2^-25, main path"},
    {0x3D000000, 0x3F82CD87, inexact, "1/32: m is a tie, rounds to 0, z = 1/32"},
    {0x3DC00000, 0x3F88980F, inexact, "3/32: m is a tie, rounds to 2, z = -1/32"},
    {0x3F000000, 0x3FB504F3, inexact, "0.5"},
    {0x3F800000, 0x40000000, none, "1"},
    {0xBF800000, 0x3F000000, none, "-1"},
    {0x41200000, 0x44800000, none, "10"},
    {0x40490FDB, 0x410D331D, inexact, "pi"},
    {0x42FE0000, 0x7F000000, none, "127"},
    {0x42FFFFFF, 0x7F7FFFA7, inexact, "largest below 128: no overflow"},
    {0x43000000, 0x7F800000, overflow, "128"},
    {0x7F7FFFFF, 0x7F800000, overflow, "largest finite"},
    {0x7F800000, 0x7F800000, none, "+inf"},
    {0xFF800000, 0x00000000, none, "-inf: no arithmetic"},
    {0x7FC00000, any_quiet_nan, none, "quiet NaN"},
    {0xFFC00001, any_quiet_nan, none, "negative quiet NaN with payload"},
    {0x7FA00000, any_quiet_nan, invalid, "signalling NaN"},
    {0xFF800001, any_quiet_nan, invalid, "negative signalling NaN"},
    {0xC2FC0000, 0x00800000, none, "-126: smallest normal"},
    {0xC3000000, 0x00200000, none, "-128: exact subnormal"},
    {0xC3020000, 0x00080000, none, "-130"},
    {0xC3008000, 0x0016A09E, underflow, "-128.5: inexact subnormal"},
    {0xC3140000, 0x00000002, none, "-148"},
    {0xC3150000, 0x00000001, none, "-149"},
    {0xC3158000, 0x00000001, underflow, "-149.5"},
    {0xC315FFFF, 0x00000001, underflow, "just above -150: never 0"},
    {0xC3160000, 0x00000000, underflow, "-150"},
    {0xC3160001, 0x00000000, underflow, "just below -150"},
    {0xFF7FFFFF, 0x00000000, underflow, "most negative finite"},
};

std::string flag_names(int f) {
    std::string s;
    if (f & FE_INVALID) s += "invalid ";
    if (f & FE_DIVBYZERO) s += "divbyzero ";
    if (f & FE_OVERFLOW) s += "overflow ";
    if (f & FE_UNDERFLOW) s += "underflow ";
    if (f & FE_INEXACT) s += "inexact ";
    return s.empty() ? "none" : s;
}

TEST(Exp2f, EdgeCasesBitsAndFlags) {
    for (const Case& c : cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::uint32_t got = call(c.x);
        const int flags = std::fetestexcept(FE_ALL_EXCEPT);
        SCOPED_TRACE(std::string(c.what) + ": exp2f(" + hex(c.x) + ") = " + hex(got));
        if (c.want == any_quiet_nan) {
            EXPECT_TRUE((got & 0x7FC00000) == 0x7FC00000 && (got & 0x7FFFFFFF) > 0x7F800000)
                << "expected a quiet NaN";
        } else {
            EXPECT_EQ(hex(got), hex(c.want));
        }
        EXPECT_EQ(flag_names(flags), flag_names(c.flags));
    }
}

TEST(Exp2f, EveryIntegerPowerIsExact) {
    for (int n = -149; n <= 127; ++n) {
        const float x = static_cast<float>(n);
        const std::uint32_t want = n >= -126 ? static_cast<std::uint32_t>(n + 127) << 23
                                             : 1u << (n + 149);
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::uint32_t got = call(std::bit_cast<std::uint32_t>(x));
        EXPECT_EQ(hex(got), hex(want)) << "n = " << n;
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << "exact result raised flags, n = " << n;
    }
}

TEST(Exp2f, ThreadsGetTheBitsOfOneThread) {
    // A spread of patterns over the whole domain, computed alone and then by
    // many threads started together.
    std::vector<std::uint32_t> inputs;
    for (std::uint64_t p = 0; p < (1ull << 32); p += 16411) inputs.push_back(static_cast<std::uint32_t>(p));
    std::vector<std::uint32_t> alone(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) alone[i] = call(inputs[i]);

    constexpr int nthreads = 16;
    std::vector<std::vector<std::uint32_t>> got(nthreads, std::vector<std::uint32_t>(inputs.size()));
    std::latch start(nthreads);
    std::vector<std::thread> pool;
    for (int t = 0; t < nthreads; ++t)
        pool.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int rep = 0; rep < 4; ++rep)
                for (std::size_t i = 0; i < inputs.size(); ++i) got[t][i] = call(inputs[i]);
        });
    for (auto& th : pool) th.join();
    for (int t = 0; t < nthreads; ++t) EXPECT_EQ(got[t], alone) << "thread " << t;
}

}  // namespace
