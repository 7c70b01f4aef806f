// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The test-side definitions of the AVX-512 intrinsics that SIMD Everywhere
// lacks (include/avx512_gaps.h) against the instructions themselves
// (avx512_native.cpp), where the processor has AVX-512F and DQ: the same
// bits in every lane and the same exception flags, for each immediate the
// test tries, under each rounding mode of MXCSR with and without FTZ and
// DAZ, on special values, subnormals, ties and a spread of patterns.
#include <gtest/gtest.h>

#include <immintrin.h>  // include/immintrin.h: the definitions under test

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "avx512_native.h"

namespace {

constexpr unsigned flags = 0x3F, ftz = 0x8000, daz = 0x40;

// Every mode of MXCSR that matters here: the four roundings, each with
// neither, either and both of FTZ and DAZ (every exception masked).
std::vector<unsigned> modes() {
    std::vector<unsigned> m;
    for (unsigned rc = 0; rc < 4; ++rc)
        for (unsigned flush : {0u, ftz, daz, ftz | daz}) m.push_back(0x1F80 | rc << 13 | flush);
    return m;
}

// Runs f under MXCSR = mode, flags clear; returns the flags it raised and
// leaves MXCSR at its default.
template <class F>
unsigned flags_of(unsigned mode, F f) {
    _mm_setcsr(mode);
    f();
    const unsigned raised = _mm_getcsr() & flags;
    _mm_setcsr(0x1F80);
    return raised;
}

std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
float value(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
std::uint64_t bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// binary32 arguments: zeros, subnormals, the normal extremes, infinities,
// NaNs quiet and signalling, ties of the reductions tried, the main path's
// thresholds, and a spread of patterns of every binade.
std::vector<float> singles() {
    std::vector<std::uint32_t> p = {
        0x00000000, 0x00000001, 0x00400000, 0x007FFFFF, 0x00800000, 0x00800001, 0x7F7FFFFF, 0x7F800000,
        0x7FC00000, 0x7F800001, 0x7FA00000, 0x3D000000, 0x3D400000, 0x3DC00000, 0x3F000000, 0x3FC00000,
        0x40200000, 0x33000000, 0x33000001, 0x42FC0000, 0x43000000, 0x43160000, 0x4B000000, 0x4B000001,
        0x4AFFFFFF, 0x46FFFE00, 0x37000000, 0x3E2AAAAB, 0x40490FDB, 0x3DFFFFFF, 0x3E000001,
    };
    for (std::uint32_t k = 0, x = 0x9E3779B9; k < 400; ++k, x = x * 1664525 + 1013904223) p.push_back(x);
    std::vector<float> v;
    for (std::uint32_t u : p) {
        v.push_back(value(u));
        v.push_back(value(u | 0x80000000));
    }
    return v;
}

#define SKIP_UNLESS_THE_INSTRUCTIONS_RUN_HERE()                                                       \
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512dq"))                    \
    GTEST_SKIP() << "this processor has no AVX-512F and DQ: the definitions cannot be compared with " \
                    "the instructions here"

// Reports a difference (the first ten of a test).
struct Report {
    int n = 0;
    template <class... A>
    void operator()(const char* format, A... a) {
        if (n++ < 10)
            ADD_FAILURE() << [&] {
                char buf[256];
                std::snprintf(buf, sizeof buf, format, a...);
                return std::string(buf);
            }();
    }
};

TEST(Avx512Gaps, ReduceSsMatchesVreducess) {
    SKIP_UNLESS_THE_INSTRUCTIONS_RUN_HERE();
    const std::vector<float> xs = singles();
    Report report;
    for (unsigned mode : modes())
        for (int k = 0; k < avx512_native::reduce_count; ++k) {
            const int imm = avx512_native::reduce_immediates[k];
            for (float x : xs) {
                const float a[4] = {7.0f, 1.0f, -2.0f, 3.5f}, b[4] = {x, 5.0f, 6.0f, 8.0f};
                float want[4] = {}, got[4] = {};
                const unsigned want_flags = flags_of(mode, [&] { avx512_native::reduce_ss(k, want, a, b); });
                const unsigned got_flags = flags_of(mode, [&] {
                    _mm_storeu_ps(got, exp2f_emulated::mm_reduce_ss(_mm_loadu_ps(a), _mm_loadu_ps(b), imm));
                });
                // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c): the bits are compared, NaN payloads and zero signs included
                if (std::memcmp(want, got, sizeof want) != 0 || want_flags != got_flags)
                    report(
                        "vreducess imm 0x%02x, MXCSR 0x%04x, x = 0x%08x (%a): 0x%08x flags 0x%02x, the "
                        "instruction 0x%08x flags 0x%02x",
                        imm, mode, bits(x), static_cast<double>(x), bits(got[0]), got_flags, bits(want[0]), want_flags);
            }
        }
    EXPECT_EQ(report.n, 0);
}

TEST(Avx512Gaps, AddRoundSsMatchesVaddssWithEmbeddedRounding) {
    SKIP_UNLESS_THE_INSTRUCTIONS_RUN_HERE();
    std::vector<float> xs = singles();
    xs.resize(120);  // every special value and some of the spread: 14400 pairs
    Report report;
    for (unsigned mode : modes())
        for (int k = 0; k < avx512_native::add_round_count; ++k) {
            const int imm = avx512_native::add_round_immediates[k];
            for (float x : xs)
                for (float y : xs) {
                    const float a[4] = {x, 1.0f, -2.0f, 3.5f}, b[4] = {y, 5.0f, 6.0f, 8.0f};
                    float want[4] = {}, got[4] = {};
                    const unsigned want_flags = flags_of(mode, [&] { avx512_native::add_round_ss(k, want, a, b); });
                    const unsigned got_flags = flags_of(mode, [&] {
                        _mm_storeu_ps(got, exp2f_emulated::mm_add_round_ss(_mm_loadu_ps(a), _mm_loadu_ps(b), imm));
                    });
                    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c): the bits are compared, NaN payloads and zero signs included
                    if (std::memcmp(want, got, sizeof want) != 0 || want_flags != got_flags)
                        report(
                            "vaddss imm 0x%02x, MXCSR 0x%04x, 0x%08x + 0x%08x: 0x%08x flags 0x%02x, the "
                            "instruction 0x%08x flags 0x%02x",
                            imm, mode, bits(x), bits(y), bits(got[0]), got_flags, bits(want[0]), want_flags);
                }
        }
    EXPECT_EQ(report.n, 0);
}

TEST(Avx512Gaps, ConversionsAndZeroExtensionMatchTheInstructions) {
    SKIP_UNLESS_THE_INSTRUCTIONS_RUN_HERE();
    // binary64 arguments: each binary32 one widened, the midpoints between
    // binary32 neighbours and near them, beyond the binary32 range, below
    // its subnormals, and binary64 subnormals and NaNs.
    const std::vector<float> xs = singles();
    std::vector<double> ds;
    for (float x : xs) {
        const double d = static_cast<double>(x);
        ds.push_back(d);
        ds.push_back(d * (1 + 0x1p-24));
        ds.push_back(d * (1 + 0x1p-24 + 0x1p-50));
        ds.push_back(d * (1 - 0x1p-25));
    }
    for (double d : {0x1p128, 0x1.ffffffp127, 0x1.fffffefffffffp127, 0x1p-150, 0x1.0000000000001p-150, 0x1p-160,
                     0x1p-1074, 0x1p-1030, __builtin_nan(""), __builtin_nans("")}) {
        ds.push_back(d);
        ds.push_back(-d);
    }
    while (ds.size() % 8) ds.push_back(1.0);
    Report report;
    for (unsigned mode : modes()) {
        for (std::size_t i = 0; i < ds.size(); i += 8) {
            float want[8], got[8];
            const unsigned want_flags = flags_of(mode, [&] { avx512_native::cvtpd_ps(want, &ds[i]); });
            const unsigned got_flags =
                flags_of(mode, [&] { _mm256_storeu_ps(got, exp2f_emulated::mm512_cvtpd_ps(_mm512_loadu_pd(&ds[i]))); });
            for (int j = 0; j < 8; ++j)
                if (bits(want[j]) != bits(got[j]))
                    report("vcvtpd2ps, MXCSR 0x%04x, lane %d: %a: 0x%08x, the instruction 0x%08x", mode, j, ds[i + j],
                           bits(got[j]), bits(want[j]));
            if (want_flags != got_flags)
                report("vcvtpd2ps, MXCSR 0x%04x, at %a: flags 0x%02x, the instruction's 0x%02x", mode, ds[i], got_flags,
                       want_flags);
        }
        for (std::size_t i = 0; i + 8 <= xs.size(); i += 8) {
            double want[8], got[8];
            const unsigned want_flags = flags_of(mode, [&] { avx512_native::cvtps_pd(want, &xs[i]); });
            const unsigned got_flags =
                flags_of(mode, [&] { _mm512_storeu_pd(got, exp2f_emulated::mm512_cvtps_pd(_mm256_loadu_ps(&xs[i]))); });
            for (int j = 0; j < 8; ++j)
                if (bits(want[j]) != bits(got[j]))
                    report("vcvtps2pd, MXCSR 0x%04x, lane %d: 0x%08x: %a, the instruction %a", mode, j, bits(xs[i + j]),
                           got[j], want[j]);
            if (want_flags != got_flags)
                report("vcvtps2pd, MXCSR 0x%04x, at 0x%08x: flags 0x%02x, the instruction's 0x%02x", mode, bits(xs[i]),
                       got_flags, want_flags);
        }
    }
    const unsigned in[4] = {0x01234567, 0x89ABCDEF, 0xFFFFFFFF, 0x00000001};
    unsigned want[16], got[16];
    avx512_native::zextsi128_si512(want, in);
    _mm512_storeu_si512(got,
                        exp2f_emulated::mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
    for (int j = 0; j < 16; ++j) EXPECT_EQ(got[j], want[j]) << "zero extension, word " << j;
    EXPECT_EQ(report.n, 0);
}

}  // namespace
