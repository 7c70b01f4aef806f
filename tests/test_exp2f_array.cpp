// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The batch routine, bit for bit, for each variant built for this target,
// each called directly (not only the one that exp2f_array picks): against
// scalar exp2f for every lane position and tail length with special
// arguments mixed in, misaligned and in place, and the results under every
// rounding mode, for all of them; all 2^32 patterns against the reference
// model's committed digest for the vectorised ones.  A variant this
// processor cannot run is skipped, with the reason.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "exp2f.h"
#include "exp2f_dispatch.h"
#include "sweep.h"

#include <cfenv>

#include "fp_control.h"

namespace {

struct Variant {
    const char* name;
    exp2f_array_fn fn;
    unsigned width;   // lanes per step
    bool vector;      // anything other than a loop over exp2f
    bool runs;        // on this processor
    const char* why;  // if it does not
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// A kernel's row name without its prefix array_: the tests' names.
constexpr const char* short_name(const char* row) {
    return std::string_view(row).starts_with("array_") ? row + 6 : row;
}

// The portable loop and every batch row of exp2f_variants.h built here.
std::vector<Variant> variants() {
    std::vector<Variant> v{{"portable", exp2f_array_portable, 1, false, true, ""}};
#if defined(__x86_64__)
    exp2f_cpu::init();
#endif
#define EXP2F_VARIANT_batch(name, lanes)                                                      \
    v.push_back({short_name(#name), exp2f_##name, lanes, true, exp2f_cpu::runs(exp2f_##name), \
                 "the processor or the operating system lacks what its policy row needs"});
#define EXP2F_VARIANT_scalar(name, lanes)
#define EXP2F_VARIANT_lanes(name, lanes)
#define EXP2F_VARIANT_core(name, lanes)
#define EXP2F_VARIANT(name, kind, arch, file, options, lanes, fuses) EXP2F_ON_##arch(EXP2F_VARIANT_##kind(name, lanes))
#include "exp2f_variants.h"
    return v;
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float value(std::uint32_t u) { return std::bit_cast<float>(u); }
std::uint32_t scalar(std::uint32_t x) { return exp2f_sweep::fold_nan(bits(exp2f(value(x)))); }

class BatchVariant : public testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        if (!GetParam().runs) GTEST_SKIP() << GetParam().name << " skipped: " << GetParam().why;
    }
};

// Every class of argument: the thresholds of the classification and both
// sides of them, results that are subnormal, and NaNs of both signs.
const std::uint32_t specials[] = {
    0x7FC00000, 0xFFC00000, 0x7F800001, 0xFFBFFFFF,  // NaNs, quiet and signalling
    0x7F800000, 0xFF800000,                          // +inf, -inf
    0x43000000, 0x42FFFFFF, 0x7F7FFFFF,              // 128, just below, the largest finite
    0xC3160000, 0xC315FFFF, 0xC3160001, 0xFF7FFFFF,  // -150 and around it, the most negative
    0xC3000000, 0xC2FFFFFF, 0xC3158000, 0xC2FC0000,  // -128, -127.99..., -149.5, -126
    0x33000000, 0xB3000000, 0x33000001, 0xB3000001,  // +-2^-25 and just above
    0x00000000, 0x80000000, 0x00000001, 0x807FFFFF,  // zeros, subnormals
    0x3D000000, 0x3DC00000, 0x3F000000, 0x40490FDB,  // ties of the reduction, 0.5, pi
};

// Arguments around the special one: the main path, subnormal results
// (-150 < x <= -128, which stay on it) and tiny arguments.
std::uint32_t filler(std::size_t i) {
    static const float values[] = {-0.3f, 3.7f, -140.3f, 100.2f, -9.9f, 1e-9f, -129.0f, 0.8f, 17.1f};
    return bits(values[i % (sizeof values / sizeof values[0])] + 0.01f * static_cast<float>(i));
}

TEST_P(BatchVariant, EveryLaneAndTailLengthWithSpecialArguments) {
    const Variant& v = GetParam();
    const std::size_t max_n = 2 * v.width + 1;
    for (std::size_t n = 0; n <= max_n; ++n)
        for (std::size_t offset = 0; offset < 4; ++offset)  // float-misaligned too
            for (bool in_place : {false, true})
                for (std::size_t pos = 0; pos < (n ? n : 1); ++pos)
                    for (std::uint32_t special : specials) {
                        // Guard words around both arrays catch writes
                        // outside [0, n) and reads that leak into results.
                        std::vector<float> in(offset + n + 8, 1.0f),
                            out(offset + n + 8, std::bit_cast<float>(0xDEADBEEFu));
                        for (std::size_t i = 0; i < n; ++i) in[offset + i] = std::bit_cast<float>(filler(i));
                        if (n) in[offset + pos] = std::bit_cast<float>(special);
                        std::vector<std::uint32_t> args(in.size());
                        for (std::size_t i = 0; i < in.size(); ++i) args[i] = bits(in[i]);
                        float* dst = in_place ? in.data() : out.data();
                        v.fn(dst + offset, in.data() + offset, n);
                        for (std::size_t i = 0; i < n; ++i)
                            ASSERT_EQ(exp2f_sweep::fold_nan(bits(dst[offset + i])), scalar(args[offset + i]))
                                << v.name << ": n " << n << ", offset " << offset << (in_place ? ", in place" : "")
                                << ", lane " << i << ", argument 0x" << std::hex << args[offset + i];
                        for (std::size_t i = 0; i < offset; ++i)
                            ASSERT_EQ(bits(dst[i]), in_place ? args[i] : 0xDEADBEEFu);
                        const std::vector<float>& d = in_place ? in : out;
                        for (std::size_t i = offset + n; i < d.size(); ++i)
                            ASSERT_EQ(bits(d[i]), in_place ? args[i] : 0xDEADBEEFu)
                                << v.name << ": n " << n << ", wrote past the end";
                    }
}

// Runs of arguments that a variant may send down different paths (results
// below 2^-126 and special arguments, among normal ones), of lengths around
// the sizes of steps and of the runs that a variant hands on at a time
// (batch/avx2_fma.cpp: 1024 arguments), so that every change of path
// lands on each lane position and the counts that follow one are checked.
TEST_P(BatchVariant, RunsOfEachKindOfArgumentOfManyLengths) {
    const Variant& v = GetParam();
    const std::size_t lengths[] = {1, 15, 16, 17, 1008, 1023, 1024, 1025, 1040};
    for (std::size_t odd : lengths)
        for (std::size_t normal : {std::size_t{16}, std::size_t{17}, std::size_t{1041}}) {
            std::vector<float> x;
            for (int run = 0; x.size() < 4000; ++run) {
                const std::size_t len = run % 2 ? odd : normal;
                for (std::size_t i = 0; i < len; ++i) {
                    const float normal_arg = -20.0f + 0.0123f * static_cast<float>(x.size() % 3000);
                    const float odd_arg = x.size() % 3 == 0
                                              ? value(specials[x.size() % (sizeof specials / sizeof specials[0])])
                                              : -149.0f + 0.007f * static_cast<float>(x.size() % 3000);
                    x.push_back(run % 2 ? odd_arg : normal_arg);
                }
            }
            std::vector<float> y(x.size()), in_place = x;
            v.fn(y.data(), x.data(), x.size());
            v.fn(in_place.data(), in_place.data(), in_place.size());
            for (std::size_t i = 0; i < x.size(); ++i) {
                ASSERT_EQ(exp2f_sweep::fold_nan(bits(y[i])), scalar(bits(x[i])))
                    << v.name << ": runs of " << normal << " and " << odd << ", argument " << i << " 0x" << std::hex
                    << bits(x[i]);
                ASSERT_EQ(bits(in_place[i]), bits(y[i]))
                    << v.name << ": in place, runs of " << normal << " and " << odd << ", argument " << i;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Variants, BatchVariant, testing::ValuesIn(variants()),
                         [](const testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

// The digest's chunks that chosen() selects (of 2^20 patterns each): every
// vectorised variant that this processor runs, against the reference
// model's committed digest (the one exp2f is checked against), chunk by
// chunk on all cores.  Each call is in place, on 4096 consecutive
// patterns, so every lane position meets every class of argument.  A chunk
// that differs is reported with its first differences from scalar exp2f.
template <class Chosen>
void check_chunks_against_the_digest(Chosen chosen) {
    using namespace exp2f_sweep;
    std::vector<std::uint64_t> expected;
    ASSERT_TRUE(read_digest_file(EXP2F_DIGEST_FILE, expected))
        << "cannot read a complete digest file at " EXP2F_DIGEST_FILE;
    std::vector<Variant> checked;
    for (const Variant& v : variants())
        if (v.vector && v.runs)
            checked.push_back(v);
        else if (v.vector)
            std::printf("%s skipped: %s\n", v.name, v.why);
    if (checked.empty()) GTEST_SKIP() << "no vectorised variant for this target";

    std::vector<std::atomic<unsigned>> bad_chunks(checked.size());
    std::atomic<int> reported{0};
    for_each_chunk(0, chunk_count, default_threads(), [&](unsigned c) {
        if (!chosen(c)) return;
        // Blocks of 4096 patterns keep the buffer in the first-level cache.
        constexpr std::uint32_t block = 4096;
        std::vector<float> buf(block);
        for (std::size_t k = 0; k < checked.size(); ++k) {
            std::uint64_t h = fnv_basis;
            for (std::uint32_t first = c * chunk_size; first != (c + 1) * chunk_size; first += block) {
                for (std::uint32_t i = 0; i < block; ++i) buf[i] = value(first + i);
                checked[k].fn(buf.data(), buf.data(), block);
                for (std::uint32_t i = 0; i < block; ++i) h = fnv_step(h, fold_nan(bits(buf[i])));
            }
            if (h == expected[c]) continue;
            ++bad_chunks[k];
            if (reported.load() >= 20) continue;
            for (std::uint32_t first = c * chunk_size; first != (c + 1) * chunk_size; first += block) {
                for (std::uint32_t i = 0; i < block; ++i) buf[i] = value(first + i);
                checked[k].fn(buf.data(), buf.data(), block);
                for (std::uint32_t i = 0; i < block; ++i)
                    if (fold_nan(bits(buf[i])) != scalar(first + i) && reported.fetch_add(1) < 20)
                        std::printf("%s: x = 0x%08x: 0x%08x, exp2f gives 0x%08x\n", checked[k].name, first + i,
                                    bits(buf[i]), scalar(first + i));
            }
        }
    });
    for (std::size_t k = 0; k < checked.size(); ++k)
        EXPECT_EQ(bad_chunks[k].load(), 0u)
            << checked[k].name << ": chunks of 2^20 patterns that differ from the model";
}

// All 2^32 patterns.
TEST(BatchAllPatterns, EveryVectorVariantMatchesTheModelDigest) {
    check_chunks_against_the_digest([](unsigned) { return true; });
}

// A sample for where an emulator takes too long for all 2^32 patterns: a
// quarter of the chunks that hold the main path's arguments, 2^-25 < |x| <
// 128 and -150 < x <= -128 (every fourth, which meets every table entry
// in every binade), and every chunk that holds one of its thresholds
// (+-2^-25, +-126, 128, -128, -150) with both sides of it.
TEST(BatchMainPathSample, EveryVectorVariantMatchesTheModelDigest) {
    check_chunks_against_the_digest([](unsigned c) {
        // The patterns without their sign: 2^-25 is 0x33000000, 126 is
        // 0x42FC0000, 128 is 0x43000000 and 150 is 0x43160000.
        const std::uint32_t first = (c << exp2f_sweep::chunk_bits) & 0x7FFFFFFF,
                            last = first + (exp2f_sweep::chunk_size - 1);
        const bool negative = c >= exp2f_sweep::chunk_count / 2;
        const std::uint32_t end = negative ? 0x43160000u : 0x43000000u;
        if (last < 0x33000000u || first > end) return false;
        for (std::uint32_t threshold : {0x33000000u, 0x42FC0000u, 0x43000000u, end})
            if (first <= threshold && threshold <= last) return true;
        return c % 4 == 0;
    });
}

// The caller's floating-point mode: under each rounding mode (and, on
// x86-64 and AArch64, with subnormals flushed: MXCSR FTZ and DAZ, FPCR FZ)
// every variant gives the round-to-nearest results of exp2f, so the results
// never depend on the variant the processor runs, and the caller's mode and
// control register are as they were on return.  The sample: every 4099th
// pattern (all classes of argument, in runs that take every lane and a
// tail) and arguments whose upward or downward results differ from the
// nearest ones.  The control register is read and set through
// fp_control.h.
struct Mode {
    int round;   // FE_*
    bool flush;  // with the flush bits set too
    const char* name;
};
const Mode modes[] = {
    {FE_TONEAREST, false, "to nearest"},
#ifdef FE_UPWARD
    {FE_UPWARD, false, "upward"},
#endif
#ifdef FE_DOWNWARD
    {FE_DOWNWARD, false, "downward"},
#endif
#ifdef FE_TOWARDZERO
    {FE_TOWARDZERO, false, "toward zero"},
#endif
#if EXP2F_TEST_CONTROL
    {FE_TONEAREST, true, "flushing subnormals"},
#ifdef FE_UPWARD
    {FE_UPWARD, true, "upward, flushing subnormals"},
#endif
#endif
};

TEST_P(BatchVariant, RoundToNearestResultsInEveryModeAndTheModeRestored) {
    const Variant& v = GetParam();
    std::vector<float> x;
    for (std::uint32_t p = 0; p < 0xFFFFF000u; p += 4099) x.push_back(value(p));
    for (std::uint32_t p : {0x346800A2u, 0x34B60001u, 0xB82E3001u, 0x00000001u, 0x80000001u, 0xC3158000u})
        for (std::uint32_t k = 0; k < 19; ++k) x.push_back(value(p + k));
    std::vector<std::uint32_t> want(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) want[i] = scalar(bits(x[i]));
    int tried = 0;
    for (const Mode& m : modes) {
        if (m.flush && !EXP2F_TEST_CONTROL) continue;                                 // no flush control here
        if (std::fesetround(m.round) != 0 || std::fegetround() != m.round) continue;  // not on this platform
#if EXP2F_TEST_CONTROL
        const std::uint64_t saved = fp_control::get();
        if (m.flush) fp_control::set(saved | fp_control::flush_bits);
        const std::uint64_t before = fp_control::get();
#endif
        std::vector<float> y(x.size());
        v.fn(y.data(), x.data(), x.size());
        const int round_after = std::fegetround();
#if EXP2F_TEST_CONTROL
        const std::uint64_t after = fp_control::get();
        fp_control::set(saved);
#endif
        std::fesetround(FE_TONEAREST);
        ++tried;
        EXPECT_EQ(round_after, m.round) << v.name << ", " << m.name << ": rounding mode not restored";
#if EXP2F_TEST_CONTROL
        EXPECT_EQ(after, before) << v.name << ", " << m.name << ": " << fp_control::name
                                 << " control bits not restored";
#endif
        int differ = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (exp2f_sweep::fold_nan(bits(y[i])) != want[i] && differ++ < 5)
                ADD_FAILURE() << v.name << ", " << m.name << ": x = 0x" << std::hex << bits(x[i]) << ": 0x"
                              << bits(y[i]) << ", to nearest 0x" << want[i];
        EXPECT_EQ(differ, 0) << v.name << ", " << m.name << ": results other than the round-to-nearest ones";
    }
    EXPECT_GE(tried, 1);
}

// The public entry: the variant it picks is the widest this processor and
// its operating system run (never one they cannot), and it gives the bits
// of exp2f.
TEST(Batch, PublicEntryPicksTheWidestVariantAndMatchesScalar) {
#if EXP2F_X86_KERNELS || EXP2F_NEON_KERNELS
    exp2f_array_fn widest = nullptr;
    for (const Variant& v : variants())  // from the narrowest to the widest
        if (v.vector && v.runs) widest = v.fn;
    EXPECT_EQ(exp2f_array_variant(), widest);
#else
    EXPECT_EQ(exp2f_array_variant(), exp2f_array_portable);
#endif
    std::vector<float> x(1000), y(1000);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = value(0x9E3779B9u * static_cast<std::uint32_t>(i));
    exp2f_array(y.data(), x.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(exp2f_sweep::fold_nan(bits(y[i])), scalar(bits(x[i]))) << "argument 0x" << std::hex << bits(x[i]);
    exp2f_array(nullptr, nullptr, 0);  // nothing to do, nothing touched
}

}  // namespace
