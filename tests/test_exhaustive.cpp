// All 2^32 arguments: the library's results against the reference model's,
// through the model's committed digest; and, where the model is built (on
// the host, EXP2F_WITH_MODEL), a sample against the model itself, point by
// point.  Built with EXP2F_EXHAUSTIVE_CONSTEXPR, the same for
// exp2f_constexpr (exp2f.hpp) called at run time: the digest is the one
// exp2f itself is checked against, so the two agree on every argument.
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

TEST(Exhaustive, AllPatternsMatchTheModel) {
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

}  // namespace
