// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The verification commands' machinery: the fast evaluation of 2^x against
// MPFR, the accuracy sweep with and without it, known results, and the
// check's reporting of a fault.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdint>

#include "accuracy.h"
#include "check.h"
#include "exact.h"
#include "exp2f.h"
#include "exp2f_model.h"

namespace {

using namespace exp2f_accuracy;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float value(std::uint32_t b) { return std::bit_cast<float>(b); }

// The fast value of 2^x lies within its bound of MPFR's, and when it claims
// to know the correct rounding it agrees with MPFR, on a sample of every
// binade of the measured domain.
TEST(Exact, FastValueIsWithinItsBoundOfMpfr) {
    exp2f_exact::Mpfr mp;
    mpfr_t e, d;
    mpfr_inits2(256, e, d, static_cast<mpfr_ptr>(nullptr));
    double worst = 0;
    int checked = 0;
    for (std::uint64_t p = 0; p < (1ull << 32); p += 65537) {
        const auto x = static_cast<std::uint32_t>(p);
        const float xf = value(x);
        if (!(xf < 128) || !(xf >= -200)) continue;  // NaN, overflow; below -200 the bound is trivial
        const exp2f_exact::Fast v = exp2f_exact::fast_value(x);
        mpfr_set_flt(e, xf, MPFR_RNDN);
        mpfr_sub_si(e, e, v.u, MPFR_RNDN);
        mpfr_exp2(e, e, MPFR_RNDN);  // 2^x / 2^u
        mpfr_sub_d(d, e, v.hi, MPFR_RNDN);
        mpfr_sub_d(d, d, v.lo, MPFR_RNDN);
        const double err = std::fabs(mpfr_get_d(d, MPFR_RNDN));
        if ((x & 0x7FFFFFFFu) >= 0x35800000u) worst = std::max(worst, err);  // |x| >= 2^-20
        ASSERT_LE(err, v.tol) << std::hex << x;
        std::uint32_t cr;
        if (exp2f_exact::fast_rounded(v, cr)) {
            ASSERT_EQ(cr, mp.rounded(x)) << std::hex << x;
        }
        ++checked;
    }
    mpfr_clears(e, d, static_cast<mpfr_ptr>(nullptr));
    EXPECT_GT(checked, 30000);
    EXPECT_LT(worst, 0x1p-70) << "the table-driven path is far less accurate than its analysis says";
}

Report run(std::uint32_t lo, std::uint32_t hi, bool fast, const std::vector<Function>& fns) {
    Options o;
    o.first = lo;
    o.end = std::uint64_t{hi} + 1;
    o.threads = 2;
    o.fast_path = fast;
    return measure(fns, o, nullptr);
}

float plus_half_ulp_error(float x) {  // a faulty exp2f: one ulp too large on most inputs
    return std::nextafter(exp2f(x), INFINITY);
}

// Ranges chosen for their edges: around 1, tiny x (results 1, the
// binade change at x = 0), the subnormal results and the underflow threshold, the largest x
// below the overflow threshold.  With and without the fast path the
// reports must agree in every figure.
TEST(Accuracy, FastPathAgreesWithMpfrAlone) {
    const std::vector<Function> fns{{"library", ::exp2f}, {"faulty", plus_half_ulp_error}};
    const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {0x3F7FF000, 0x3F800FFF},  // x near 1
        {0x80000000, 0x80000FFF},  // -0 and negative subnormal x: errors far below an ulp
        {0xB2FFF000, 0xB3000FFF},  // x near -2^-25 (results just below 1)
        {0x357FF800, 0x358007FF},  // x near 2^-20, where the fast path changes method
        {0xC314F000, 0xC3160FFF},  // x in (-149.1, -150.1): subnormal results, underflow
        {0x42FFF000, 0x43000FFF},  // x up to and past 128
    };
    for (auto [lo, hi] : ranges) {
        SCOPED_TRACE(testing::Message() << std::hex << lo << ":" << hi);
        const Report a = run(lo, hi, true, fns), b = run(lo, hi, false, fns);
        EXPECT_EQ(a.measured, b.measured);
        EXPECT_EQ(a.differing, b.differing);
        for (std::size_t f = 0; f < fns.size(); ++f) {
            const FunctionReport &fa = a.functions[f], &fb = b.functions[f];
            EXPECT_EQ(fa.not_correctly_rounded, fb.not_correctly_rounded);
            for (int k = 0; k < exp2f_exact::bucket_count; ++k) EXPECT_EQ(fa.buckets[k], fb.buckets[k]) << k;
            EXPECT_EQ(fa.largest.x, fb.largest.x);
            EXPECT_EQ(fa.largest.ulps, fb.largest.ulps);
            EXPECT_EQ(fa.largest.inputs, fb.largest.inputs);
            for (int k = 0; k < row_count; ++k) EXPECT_EQ(fa.row_correct[k], fb.row_correct[k]) << row_names[k];
        }
    }
}

// Known errors: exact results have error 0; 2^-150 is a tie that rounds to
// +0 (error exactly 1/2, correctly rounded); the predecessor of an exact
// power of two is 1/2 ulp off in the lower binade's ulp but not correctly
// rounded; -2 for x = 1 is 4 away from 2, 2^24 ulps of the binade [2, 4).
TEST(Accuracy, KnownErrors) {
    exp2f_exact::Mpfr mp;
    struct Case {
        std::uint32_t x, y;
        const char* ulps;
        bool correctly_rounded;
    };
    const Case cases[] = {
        {bits(3.0f), bits(8.0f), "0", true},
        {bits(-149.0f), 0x00000001, "0", true},
        {bits(-150.0f), 0x00000000, "0.5", true},
        {bits(1.0f), bits(std::nextafter(2.0f, 0.0f)), "0.5", false},
        {bits(1.0f), bits(std::nextafter(2.0f, 3.0f)), "1", false},
        {bits(1.0f), bits(-2.0f), "16777216", false},
        {bits(0.0f), 0x7F800000, "inf", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mp.error_text(c.x, c.y, 9), c.ulps) << std::hex << c.x;
        EXPECT_EQ(mp.rounded(c.x) == c.y, c.correctly_rounded) << std::hex << c.x;
        const exp2f_exact::Fast v = exp2f_exact::fast_value(c.x);
        std::uint32_t cr;
        if (exp2f_exact::fast_rounded(v, cr)) {
            EXPECT_EQ(cr == c.y, c.correctly_rounded);
        }
    }
    // The error of 2^(1/2) rounded up is 1 minus that of rounding to nearest.
    const std::uint32_t half = bits(0.5f), near = mp.rounded(half);
    EXPECT_NEAR(mp.error(half, near) + mp.error(half, near + 1), 1.0, 1e-15);
}

// The special-value rows, over a range that holds all of them but the
// NaNs and -inf: +0, the overflow range up to +inf, and the first NaNs.
TEST(Accuracy, SpecialValuesAreCorrectlyRoundedByTheLibrary) {
    const Report r = run(0x7F7FFF00, 0x7F8000FF, true, {{"library", ::exp2f}});
    EXPECT_EQ(r.row_inputs[row_overflow], 0x100u);
    EXPECT_EQ(r.row_inputs[row_plus_inf], 1u);
    EXPECT_EQ(r.row_inputs[row_nan], 0xFFu);
    const FunctionReport& f = r.functions[0];
    EXPECT_EQ(f.not_correctly_rounded, 0u);
    EXPECT_EQ(f.row_first[row_overflow], 0x7F800000u);
    EXPECT_TRUE(f.row_uniform[row_overflow]);
    EXPECT_EQ(f.row_first[row_nan], bits(exp2f(value(0x7F800001u))));

    const Report z = run(0xFF7FFFFF, 0xFF800001, true, {{"library", ::exp2f}});
    EXPECT_EQ(z.row_inputs[row_underflow], 1u);
    EXPECT_EQ(z.row_inputs[row_minus_inf], 1u);
    EXPECT_EQ(z.functions[0].row_first[row_minus_inf], 0u);
    EXPECT_EQ(z.functions[0].not_correctly_rounded, 0u);
}

float nan_payload(float x) { return x; }  // passes a NaN input through, payload and all

// A row's first result is the one for its first input, even when that
// input is the last pattern (0xffffffff); in the text and the JSON.
TEST(Accuracy, SpecialRowKeepsTheResultOfItsFirstInput) {
    const std::vector<Function> fns{{"library", ::exp2f}, {"payload", nan_payload}};
    const struct {
        std::uint32_t lo, hi, first;
    } ranges[] = {
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},  // the last pattern alone
        {0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFE},
        {0x7FFFFFFF, 0x80000000, 0x7FFFFFFF},  // the last NaN of the positive ones, and -0
    };
    for (const auto& c : ranges) {
        SCOPED_TRACE(testing::Message() << std::hex << c.lo << ":" << c.hi);
        const Report r = run(c.lo, c.hi, true, fns);
        ASSERT_GT(r.row_inputs[row_nan], 0u);
        for (std::size_t f = 0; f < fns.size(); ++f) {
            const std::uint32_t want = bits(fns[f].fn(value(c.first)));
            EXPECT_EQ(r.functions[f].row_first[row_nan], want) << fns[f].name << std::hex << " 0x" << want;
            EXPECT_TRUE(r.functions[f].row_uniform[row_nan]) << fns[f].name;
        }
        EXPECT_NE(text_report(r, fns).find("  NaN ("), std::string::npos);
        EXPECT_EQ(text_report(r, fns).find("  NaN (1)                                       +0"), std::string::npos);
        const nlohmann::json j = nlohmann::json::parse(json_report(r, fns));
        const nlohmann::json& nan = j["functions"][1]["special"][row_nan];
        EXPECT_EQ(nan["class"], "NaN");
        EXPECT_EQ(nan["first_result"], fmt::format("0x{:08x}", c.first));
    }
}

// The reports hold any name whole: control characters, quotes and
// backslashes escaped in the JSON, bytes that are not UTF-8 replaced there,
// and a name far longer than a line in the text.
TEST(Accuracy, ReportsHoldAnyName) {
    const std::string names[] = {
        "tab\there, newline\nthere",
        std::string("\x01\x1f\x7f and NUL \0 inside", 20),
        "quote \" backslash \\ slash /",
        std::string(2000, 'n'),
    };
    std::vector<Function> fns;
    for (const std::string& n : names) fns.push_back({n, ::exp2f});
    const Report r = run(0x3F800000, 0x3F8000FF, true, fns);
    EXPECT_NE(text_report(r, fns).find(names[3]), std::string::npos) << "the long name is cut";
    const std::string json = json_report(r, fns);
    nlohmann::json j;
    ASSERT_NO_THROW(j = nlohmann::json::parse(json)) << json.substr(0, 400);
    ASSERT_EQ(j["functions"].size(), fns.size());
    for (std::size_t f = 0; f < fns.size(); ++f) {
        EXPECT_EQ(j["functions"][f]["name"], names[f]) << f;
        EXPECT_EQ(j["functions"][f]["not_correctly_rounded"], 0u);
    }

    const std::vector<Function> not_utf8{{"caf\xe9 \xff", ::exp2f}};
    const std::string json2 = json_report(run(0x3F800000, 0x3F8000FF, true, not_utf8), not_utf8);
    ASSERT_NO_THROW(j = nlohmann::json::parse(json2)) << json2.substr(0, 400);
    EXPECT_EQ(j["functions"][0]["name"], "caf\xef\xbf\xbd \xef\xbf\xbd");  // U+FFFD for each
}

// Each heading of the text report stands above lines of its own: a range
// without special values has no special-values heading, a range without
// finite x < 128 no largest-error heading.
TEST(Accuracy, TextReportHasNoEmptyHeading) {
    const std::vector<Function> fns{{"library", ::exp2f}};
    struct Case {
        std::uint32_t lo, hi;
        bool largest, special;
    };
    const Case cases[] = {
        {0x3F800000, 0x3F800FFF, true, false},  // x in [1, 2): measured inputs only
        {0x7FC00000, 0x7FC000FF, false, true},  // NaNs only
        {0x42FFFF00, 0x430000FF, true, true},   // up to and past 128
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.lo << ":" << c.hi);
        const std::string text = text_report(run(c.lo, c.hi, true, fns), fns);
        EXPECT_EQ(text.find("\nlargest error:\n") != std::string::npos, c.largest) << text;
        EXPECT_EQ(text.find("\nspecial values") != std::string::npos, c.special) << text;
    }
}

std::uint32_t library(std::uint32_t x) { return bits(exp2f(value(x))); }
std::uint32_t library_with_a_fault(std::uint32_t x) { return x == 0x3F000000u ? 0x3FB504F4u : library(x); }

// The check finds a single wrong result in the library through the
// digests and names it, with the model's result beside it.
TEST(Check, DigestsFindOneWrongResult) {
    const unsigned chunk = 0x3F000000u >> exp2f_sweep::chunk_bits;
    const exp2f_check::Result ok =
        exp2f_check::by_digest(library, exp2f_model::exp2f_bits, chunk - 1, chunk + 2, 2, nullptr);
    EXPECT_TRUE(ok.bad_chunks.empty());
    const exp2f_check::Result bad =
        exp2f_check::by_digest(library_with_a_fault, exp2f_model::exp2f_bits, chunk - 1, chunk + 2, 2, nullptr);
    ASSERT_EQ(bad.bad_chunks, std::vector<unsigned>{chunk});
    ASSERT_EQ(bad.first.size(), 1u);
    EXPECT_EQ(bad.first[0].x, 0x3F000000u);
    EXPECT_EQ(bad.first[0].got, 0x3FB504F4u);
    EXPECT_EQ(bad.first[0].want, 0x3FB504F3u);

    const exp2f_check::Result model =
        exp2f_check::by_model(library_with_a_fault, exp2f_model::exp2f_bits, 0x3EFFFF00u, 0x3F000100u, 2, nullptr);
    EXPECT_EQ(model.differing, 1u);
    ASSERT_EQ(model.first.size(), 1u);
    EXPECT_EQ(model.first[0].x, 0x3F000000u);
}

}  // namespace
