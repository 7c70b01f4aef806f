// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f and the caller's floating-point environment.  The routine neither
// reads nor changes the environment: it leaves the exception flags it finds
// set, raises none but those of its own arithmetic, and leaves the rounding
// mode and the control bits as they were.  Its results are defined under
// round-to-nearest, and stay those bits with flush-to-zero or
// denormals-are-zero set by the caller (x86's MXCSR, as -ffast-math
// programs set at start-up; AArch64's FPCR.FZ); under the other rounding
// modes these tests pin what a caller gets.  Built once for the library as
// it dispatches exp2f and once for each scalar variant as exp2f
// (EXP2F_TEST_VARIANT, variant_needs.h: the fast evaluation and its AVX-512
// build, which run only where the processor has FMA or AVX-512F and DQ).
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fp_control.h"
#include "variant_needs.h"

// EXP2F_TEST_INTEGER_MAIN_PATH: the main path's rounding is integer
// arithmetic (the integer evaluation on a processor with an FPU); in a
// build with EXP2F_FORCE_INTEGER its whole main path is, and raises no
// exception.
#ifndef EXP2F_TEST_INTEGER_MAIN_PATH
#define EXP2F_TEST_INTEGER_MAIN_PATH 0
#endif

// x86-64, and 32-bit x86 built for SSE2 arithmetic (-mfpmath=sse): the
// routine's operations are SSE instructions governed by MXCSR.
#if EXP2F_TEST_CONTROL && (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2_MATH__)))
#define EXP2F_HAVE_MXCSR 1
#endif

// AArch64: FPCR.FZ (bit 24) flushes subnormal results and operands alike,
// x86's FTZ and DAZ at once.
#if EXP2F_TEST_CONTROL && defined(__aarch64__)
#define EXP2F_HAVE_FPCR_FZ 1
#endif

#include "edge_cases.h"
#include "records_exceptions.h"
#include "exp2f.h"

namespace {

using exp2f_edge::call;

// Each test is skipped, with the reason, where the variant under test
// cannot run (EXP2F_TEST_VARIANT, variant_needs.h): each reports skipped to ctest, where a
// skip of the whole program in a global environment would report its tests
// passed having run none.
class Fenv : public ::testing::Test {
protected:
    void SetUp() override {
        // cppcheck-suppress knownConditionTrueFalse ; it depends on the processor, which cppcheck's configuration leaves out
        if (const char* why = exp2f_test::variant_cannot_run_here()) GTEST_SKIP() << why;
    }
};

std::string hex(std::uint32_t b) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", b);
    return buf;
}

// The edge cases, a stride through all patterns, and every 61st pattern of
// the range of subnormal results, (-150, -126).
std::vector<std::uint32_t> sample() {
    std::vector<std::uint32_t> xs;
    for (const exp2f_edge::Case& c : exp2f_edge::cases) xs.push_back(c.x);
    for (std::uint64_t p = 0; p < (1ull << 32); p += 65521) xs.push_back(static_cast<std::uint32_t>(p));
    for (std::uint32_t p = 0xC2FC0000; p <= 0xC3160000; p += 61) xs.push_back(p);
    return xs;
}

std::vector<std::uint32_t> results(const std::vector<std::uint32_t>& xs) {
    std::vector<std::uint32_t> ys;
    ys.reserve(xs.size());
    for (std::uint32_t x : xs) ys.push_back(call(x));
    return ys;
}

// Whether x is a finite binary32 integer (for these, 2^x is exact).
bool is_integer(std::uint32_t x) {
    const int e = static_cast<int>((x >> 23) & 0xFF) - 127;
    if (e == 128) return false;
    if (e < 0) return (x & 0x7FFFFFFF) == 0;
    return e >= 23 || (x & ((1u << (23 - e)) - 1)) == 0;
}

// Sets the caller's environment for one test and puts the original back.
class Environment {
public:
    Environment() {
        std::fegetenv(&saved_);
#if EXP2F_HAVE_MXCSR
        mxcsr_ = _mm_getcsr();
#endif
    }
    ~Environment() {
        std::fesetenv(&saved_);
#if EXP2F_HAVE_MXCSR
        _mm_setcsr(mxcsr_);
#endif
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    std::fenv_t saved_;
#if EXP2F_HAVE_MXCSR
    unsigned mxcsr_;
#endif
};

struct Mode {
    int mode;
    const char* name;
};
// The modes this platform defines (-1: not defined here), in the order of
// the expected-results table below.
#ifndef FE_UPWARD
#define FE_UPWARD (-1)
#endif
#ifndef FE_DOWNWARD
#define FE_DOWNWARD (-1)
#endif
#ifndef FE_TOWARDZERO
#define FE_TOWARDZERO (-1)
#endif
const Mode modes[] = {
    {FE_TONEAREST, "to nearest"},
    {FE_UPWARD, "upward"},
    {FE_DOWNWARD, "downward"},
    {FE_TOWARDZERO, "toward zero"},
};

// Sets the rounding mode; false if this platform cannot.
bool set_round(int mode) { return mode >= 0 && std::fesetround(mode) == 0 && std::fegetround() == mode; }

// Whether this platform's arithmetic rounds in the mode set (software
// floating point, as on armel, accepts the mode and rounds to nearest).
bool honours_rounding_mode() {
    volatile float one = 1.0f, three = 3.0f;
    if (!set_round(FE_UPWARD)) return false;
    volatile float up = one / three;
    if (!set_round(FE_DOWNWARD)) return false;
    volatile float down = one / three;
    std::fesetround(FE_TONEAREST);
    return std::bit_cast<std::uint32_t>(static_cast<float>(up)) !=
           std::bit_cast<std::uint32_t>(static_cast<float>(down));
}

TEST_F(Fenv, RaisedFlagsStayRaised) {
    if (!records_exceptions()) GTEST_SKIP() << "this platform's arithmetic records no IEEE exceptions";
    Environment env;
    std::feraiseexcept(FE_ALL_EXCEPT);
    for (std::uint32_t x : sample()) {
        call(x);
        ASSERT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_ALL_EXCEPT) << "exp2f(" << hex(x) << ") cleared a flag";
    }
}

TEST_F(Fenv, MainPathRaisesInexactAndUnderflowAtMost) {
    // Inexact exactly when x is not an integer; underflow only for a result
    // below the smallest normal; nothing else.  A main path of integer
    // arithmetic (EXP2F_TEST_INTEGER_MAIN_PATH) raises nothing.
    if (!records_exceptions()) GTEST_SKIP() << "this platform's arithmetic records no IEEE exceptions";
    const bool integer_main_path = EXP2F_TEST_INTEGER_MAIN_PATH;
    Environment env;
    int checked = 0;
    for (std::uint32_t x : sample()) {
        const std::uint32_t ax = x & 0x7FFFFFFF;
        const bool main_path = (ax > 0x33000000 && ax < 0x43000000) || (x > 0xC3000000 && x < 0xC3160000);
        if (!main_path) continue;
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::uint32_t y = call(x);
        const int flags = std::fetestexcept(FE_ALL_EXCEPT);
        const int allowed = integer_main_path ? 0 : FE_INEXACT | (y < 0x00800000 ? FE_UNDERFLOW : 0);
        ASSERT_EQ(flags & ~allowed, 0) << "exp2f(" << hex(x) << ") = " << hex(y) << " raised " << flags;
        ASSERT_EQ((flags & FE_INEXACT) != 0, !integer_main_path && !is_integer(x)) << "exp2f(" << hex(x) << ")";
        ++checked;
    }
    EXPECT_GT(checked, 30000);
}

TEST_F(Fenv, RoundingModeAndControlBitsUnchanged) {
    Environment env;
    const std::vector<std::uint32_t> xs = sample();
    for (const Mode& m : modes) {
        if (!set_round(m.mode)) continue;  // mode not supported here
#if EXP2F_TEST_CONTROL
        const std::uint64_t control = fp_control::get();
#endif
        results(xs);
        EXPECT_EQ(std::fegetround(), m.mode) << m.name;
#if EXP2F_TEST_CONTROL
        EXPECT_EQ(fp_control::get(), control) << m.name << ", " << fp_control::name;
#endif
    }
}

TEST_F(Fenv, DirectedRoundingResults) {
    // What a caller who changed the rounding mode gets: the special products
    // and x + 1 round in that mode, integer powers stay exact, and every
    // other result is the round-to-nearest one or a neighbour of it (so over
    // all 2^32 inputs; the largest errors against 2^x are in docs/builds.md).  Where the arithmetic ignores
    // the mode, every result is the round-to-nearest one.
    struct Case {
        std::uint32_t x;
        std::uint32_t want[4];  // to nearest, upward, downward, toward zero
        const char* what;
    };
    const Case cases[] = {
        {0x43000000, {0x7F800000, 0x7F800000, 0x7F7FFFFF, 0x7F7FFFFF}, "128: 2^100 * 2^100"},
        {0x7F7FFFFF, {0x7F800000, 0x7F800000, 0x7F7FFFFF, 0x7F7FFFFF}, "largest finite"},
        {0xC3160000, {0x00000000, 0x00000001, 0x00000000, 0x00000000}, "-150: 2^-100 * 2^-100"},
        {0xFF7FFFFF, {0x00000000, 0x00000001, 0x00000000, 0x00000000}, "most negative finite"},
    // The main path's one rounding: in the mode where it is a binary64
    // to binary32 conversion, to nearest where it is integer arithmetic.
#if EXP2F_TEST_INTEGER_MAIN_PATH
        {0xC3158000, {0x00000001, 0x00000001, 0x00000001, 0x00000001}, "-149.5: rounded by integer arithmetic"},
#else
        {0xC3158000, {0x00000001, 0x00000001, 0x00000000, 0x00000000}, "-149.5: 0 below nearest"},
#endif
        {0x33000000, {0x3F800000, 0x3F800001, 0x3F800000, 0x3F800000}, "2^-25: x + 1"},
        {0xB3000000, {0x3F800000, 0x3F800000, 0x3F7FFFFF, 0x3F7FFFFF}, "-2^-25: x + 1"},
        {0x00000001, {0x3F800000, 0x3F800001, 0x3F800000, 0x3F800000}, "smallest subnormal"},
        {0x80000000, {0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000}, "-0"},
        {0xFF800000, {0x00000000, 0x00000000, 0x00000000, 0x00000000}, "-inf"},
        {0x7F800000, {0x7F800000, 0x7F800000, 0x7F800000, 0x7F800000}, "+inf"},
    };
    Environment env;
    const bool honoured = honours_rounding_mode();
    const std::vector<std::uint32_t> xs = sample();
    const std::vector<std::uint32_t> nearest = results(xs);
    for (int i = 0; i < 4; ++i) {
        const Mode& m = modes[i];
        if (!set_round(m.mode)) continue;
        std::vector<std::uint32_t> got;
        for (const Case& c : cases) got.push_back(call(c.x));
        std::vector<std::uint32_t> powers;
        for (int n = -149; n <= 127; ++n) powers.push_back(call(std::bit_cast<std::uint32_t>(static_cast<float>(n))));
        const std::vector<std::uint32_t> ys = results(xs);
        std::fesetround(FE_TONEAREST);

        for (std::size_t k = 0; k < std::size(cases); ++k)
            EXPECT_EQ(hex(got[k]), hex(cases[k].want[honoured ? i : 0])) << m.name << ", " << cases[k].what;
        for (int n = -149; n <= 127; ++n)
            EXPECT_EQ(hex(powers[static_cast<std::size_t>(n + 149)]), hex(exp2f_edge::power_of_two_bits(n)))
                << m.name << ", n = " << n;
        if (!honoured) {
            EXPECT_EQ(ys, nearest) << m.name;
        }
        int far = 0;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            // Finite positive results: the patterns are ordered as the values.
            if (nearest[k] >= 0x7F800000 || ys[k] >= 0x7F800000) continue;
            const std::uint32_t d = ys[k] > nearest[k] ? ys[k] - nearest[k] : nearest[k] - ys[k];
            if (d > 1 && far++ < 10)
                ADD_FAILURE() << m.name << ": exp2f(" << hex(xs[k]) << ") = " << hex(ys[k]) << ", to nearest "
                              << hex(nearest[k]);
        }
        EXPECT_EQ(far, 0) << m.name;
    }
}

#if EXP2F_HAVE_MXCSR || EXP2F_HAVE_FPCR_FZ
// exp2f over xs with the given control bits set too (fp_control.h), and
// the flags of each call.
std::vector<std::uint32_t> results_with(std::uint64_t bits, const std::vector<std::uint32_t>& xs,
                                        std::vector<int>* flags) {
    const std::uint64_t saved = fp_control::get();
    fp_control::set(saved | bits);
    std::vector<std::uint32_t> ys;
    for (std::uint32_t x : xs) {
        std::feclearexcept(FE_ALL_EXCEPT);
        ys.push_back(call(x));
        if (flags) flags->push_back(std::fetestexcept(FE_ALL_EXCEPT));
    }
    fp_control::set(saved);
    return ys;
}
#endif

#if EXP2F_HAVE_MXCSR || EXP2F_HAVE_FPCR_FZ
// The bits of every sampled result with the control bits set, against
// those without; subnormal arguments act as zeros with DAZ (AArch64's FZ
// covers operands too), and 2^0 is the same result.  Returns how many
// results compared are subnormal.
int expect_same_bits(std::uint64_t bits, const char* what) {
    std::vector<std::uint32_t> xs = sample();
    for (std::uint32_t p = 1; p < 0x00800000; p += 4093) {
        xs.push_back(p);
        xs.push_back(p | 0x80000000);
    }
    const std::vector<std::uint32_t> want = results_with(0, xs, nullptr);
    const std::vector<std::uint32_t> got = results_with(bits, xs, nullptr);
    int subnormal = 0, wrong = 0;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        if (exp2f_edge::is_quiet_nan(want[k])) {
            EXPECT_TRUE(exp2f_edge::is_quiet_nan(got[k])) << hex(xs[k]);
            continue;
        }
        if (want[k] != 0 && want[k] < 0x00800000) ++subnormal;
        if (got[k] != want[k] && wrong++ < 10)
            ADD_FAILURE() << what << ": exp2f(" << hex(xs[k]) << ") = " << hex(got[k]) << ", without it "
                          << hex(want[k]);
    }
    EXPECT_EQ(wrong, 0) << what;
    return subnormal;
}
#endif

TEST_F(Fenv, FlushToZeroKeepsEveryResult) {
#if EXP2F_HAVE_MXCSR
    // Subnormal results too: they are formed by binary64 operations on
    // normal values, which no flush setting changes.
    Environment env;
    EXPECT_GT(expect_same_bits(fp_control::ftz, "FTZ"), 20000);
    expect_same_bits(fp_control::daz, "DAZ");
    expect_same_bits(fp_control::ftz | fp_control::daz, "FTZ and DAZ");
#elif EXP2F_HAVE_FPCR_FZ
    Environment env;
    EXPECT_GT(expect_same_bits(fp_control::flush_bits, "FPCR.FZ"), 20000);
#else
    GTEST_SKIP() << "flush-to-zero is tested on x86 with SSE2 arithmetic (MXCSR) and on AArch64 (FPCR.FZ)";
#endif
}

TEST_F(Fenv, DenormalsAreZeroChangesNoException) {
#if EXP2F_HAVE_MXCSR
    // Subnormal arguments act as zeros: exactly 1, as without DAZ, but with no
    // inexact.  No other operand of the routine is ever subnormal, so every
    // other result raises the exceptions it raises without DAZ.
    Environment env;
    std::vector<std::uint32_t> xs = sample();
    for (std::uint32_t p = 1; p < 0x00800000; p += 4093) {
        xs.push_back(p);
        xs.push_back(p | 0x80000000);
    }
    std::vector<int> want_flags, got_flags;
    results_with(0, xs, &want_flags);
    results_with(fp_control::daz, xs, &got_flags);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        const bool subnormal_x = (xs[k] & 0x7F800000) == 0 && (xs[k] & 0x007FFFFF) != 0;
        EXPECT_EQ(got_flags[k], subnormal_x ? 0 : want_flags[k]) << hex(xs[k]);
    }
#else
    GTEST_SKIP() << "denormals-are-zero is tested on x86 with SSE2 arithmetic (MXCSR) only";
#endif
}

}  // namespace
