// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// All 2^32 arguments: the library's results against the reference model's,
// through the model's committed digest; and, where the model is built (on
// the host, EXP2F_WITH_MODEL), a sample against the model itself, point by
// point.  Built with EXP2F_EXHAUSTIVE_CONSTEXPR, the same for
// exp2f_constexpr (exp2f.hpp) called at run time: the digest is the one
// exp2f itself is checked against, so the two agree on every argument.
//
// Each scalar variant is a build of this test against the library built
// with that variant as exp2f (tests/CMakeLists.txt): the dispatched one
// (exp2f::static), the exact steps and the fast evaluation.  With
// EXP2F_EXHAUSTIVE_FLAGS, every argument of the main path (the other
// arguments take the same code in every variant) must also raise the IEEE
// exceptions of the steps carried out one by one (exp2f_core.hpp's
// exp2f_main_path, whose bits the constexpr build checks against the
// digest).  EXP2F_TEST_VARIANT (variant_needs.h): the variant runs only
// where the processor has FMA (1) or AVX-512F and DQ (2), and the tests
// report skipped elsewhere.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "exp2f.h"
#if EXP2F_EXHAUSTIVE_CONSTEXPR
#include "exp2f.hpp"
#endif
#include "sweep.h"
#include "variant_needs.h"
#if EXP2F_EXHAUSTIVE_FLAGS
#include <atomic>
#include <cfenv>

#include "exp2f_core.hpp"
#include "fp_control.h"
#endif
#if EXP2F_WITH_MODEL
#include "compare.h"
#include "exp2f_model.h"
#endif

namespace {

using namespace exp2f_sweep;

std::uint32_t lib(std::uint32_t x) {
#if EXP2F_EXHAUSTIVE_CONSTEXPR
    return std::bit_cast<std::uint32_t>(exp2f_constexpr(std::bit_cast<float>(x)));
#else
    return std::bit_cast<std::uint32_t>(exp2f(std::bit_cast<float>(x)));
#endif
}

#if EXP2F_WITH_MODEL
// Reports the first differing inputs of a chunk whose digest differs.
int report_differences(unsigned chunk, int budget) {
    std::vector<Difference> found;
    find_differences(lib, exp2f_model::exp2f_bits, chunk * chunk_size, chunk_size, found,
                     static_cast<std::size_t>(budget));
    for (const Difference& d : found) print_difference(stdout, d, "library", "model");
    return static_cast<int>(found.size());
}
#else
// Without the model, the differing chunk is all there is to report.
int report_differences(unsigned chunk, int) {
    std::printf(" chunk %u: patterns 0x%08x to 0x%08x\n", chunk, chunk * chunk_size,
                chunk * chunk_size + (chunk_size - 1));
    return 1;
}
#endif

#define SKIP_UNLESS_IT_RUNS_HERE() \
    if (const char* why = exp2f_test::variant_cannot_run_here()) GTEST_SKIP() << why

TEST(Exhaustive, AllPatternsMatchTheModel) {
    SKIP_UNLESS_IT_RUNS_HERE();
    std::vector<std::uint64_t> expected;
    ASSERT_TRUE(read_digest_file(EXP2F_DIGEST_FILE, expected))
        << "cannot read a complete digest file at " EXP2F_DIGEST_FILE;
    const std::vector<std::uint64_t> got = chunk_digests(lib);

    std::vector<unsigned> bad;
    for (unsigned c = 0; c < chunk_count; ++c)
        if (got[c] != expected[c]) bad.push_back(c);
    if (!bad.empty()) {
        std::printf("%zu of %u chunks differ; first differences:\n", bad.size(), chunk_count);
        int budget = 20;
        for (unsigned c : bad) {
            if (budget <= 0) break;
            budget -= report_differences(c, budget);
        }
    }
    EXPECT_TRUE(bad.empty()) << bad.size() << " chunks of 2^20 patterns differ from the model";
    EXPECT_EQ(combine(got), combine(expected));
}

#if EXP2F_WITH_MODEL
TEST(Exhaustive, StridedSampleMatchesTheModelPointByPoint) {
    SKIP_UNLESS_IT_RUNS_HERE();
    // 1,047,809 patterns, spread over every binade of both signs.
    constexpr std::uint32_t stride = 4099;
    std::vector<Difference> bad;
    std::uint64_t n = 0;
    for (std::uint64_t p = 0; p < (1ull << 32); p += stride, ++n) {
        const auto x = static_cast<std::uint32_t>(p);
        const std::uint32_t got = fold_nan(lib(x)), want = exp2f_model::exp2f_bits(x);
        if (got != want) bad.push_back({x, got, want});
    }
    for (std::size_t i = 0; i < bad.size() && i < 20; ++i) print_difference(stdout, bad[i], "library", "model");
    EXPECT_TRUE(bad.empty()) << bad.size() << " of " << n << " sampled patterns differ";
}
#endif

#if EXP2F_EXHAUSTIVE_FLAGS
// The exceptions raised since the last clear, read and cleared with the
// control register's own instructions where there is one (glibc's
// fetestexcept and feclearexcept also touch the x87 state: far slower).
int take_flags() {
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr & ~0x3Fu);
    return static_cast<int>(csr & 0x3F);
#else
    const int f = std::fetestexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    return f;
#endif
}

TEST(Exhaustive, MainPathRaisesTheExceptionsOfTheSteps) {
    SKIP_UNLESS_IT_RUNS_HERE();
    // The main path: 2^-25 < |x| < 128 and -150 < x <= -128, that is the
    // patterns 0x33000001..0x42FFFFFF of either sign and 0xC3000000..0xC315FFFF
    // (bounds below on the pattern without its sign).
    constexpr std::uint32_t first = 0x33000001, end = 0x43000000, sub_end = 0x43160000;
    std::atomic<std::uint32_t> checked{0}, wrong{0};  // 32 bits: no libatomic on 32-bit targets
    std::atomic<std::uint32_t> first_wrong{0};
    const std::uint32_t per_sign = end - first, chunks = (per_sign + sub_end - end + chunk_size - 1) / chunk_size;
    for_each_chunk(0, 2 * chunks, default_threads(), [&](unsigned c) {
        const std::uint32_t sign = c < chunks ? 0 : 0x80000000;
        const std::uint32_t lo = first + (c % chunks) * chunk_size;
        const std::uint32_t hi = sign ? (lo + chunk_size < sub_end ? lo + chunk_size : sub_end)
                                      : (lo + chunk_size < end ? lo + chunk_size : end);
        std::uint32_t n = 0, bad = 0;
        take_flags();
        for (std::uint32_t p = lo; p < hi; ++p, ++n) {
            volatile float x = std::bit_cast<float>(p | sign), y;
            y = exp2f(x);
            const int got = take_flags();
            y = exp2f_detail::exp2f_main_path(x);
            const int want = take_flags();
            (void)y;
            if (got != want && bad++ == 0) first_wrong.store(p | sign);
        }
        checked += n;
        wrong += bad;
    });
    EXPECT_EQ(wrong.load(), 0u) << "first at x = 0x" << std::hex << first_wrong.load();
    EXPECT_EQ(checked.load(), 2 * per_sign + (sub_end - end));
}
#endif

}  // namespace
