// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The policy tables of exp2f_dispatch.h for processors this one need not
// be: the probe's answers replaced (pretend_cpu.h), each machine of the
// table below must get its variants, from the tables as the header writes
// them and from exp2f's resolver as the library compiles it; and, with the
// answers of an AMD processor with AVX-512F and DQ (the emulated build's
// default), exp2f and exp2f_array reach the AVX-512 entries, which the
// emulated build compiles for any processor with AVX2 and FMA, and give
// their bits.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "exp2f.h"
#include "exp2f_dispatch.h"
#include "sweep.h"

extern "C" {
using exp2f_variant_fn = float (*)(float);
exp2f_variant_fn exp2f_resolve(void);  // exp2f_dispatch.cpp
}

namespace {

using exp2f_pretend::Machine;
using exp2f_pretend::no;
using exp2f_pretend::yes;

struct Row {
    const char* machine;
    Machine answers;  // amd, fma, avx2, avx512f, avx512dq
    exp2f_variant_fn scalar;
    exp2f_array_fn batch;
};

const Row rows[] = {
    {"AMD with AVX-512F and DQ (Zen 4, Zen 5)", {yes, yes, yes, yes, yes}, exp2f_fast_avx512, exp2f_array_avx512},
    {"Intel with AVX-512F and DQ (Skylake-SP and later)", {no, yes, yes, yes, yes}, exp2f_fast, exp2f_array_avx512},
    {"AMD with AVX-512F, no DQ", {yes, yes, yes, yes, no}, exp2f_fast, exp2f_array_avx512},
    {"AMD with AVX2 and FMA (Zen 3)", {yes, yes, yes, no, no}, exp2f_fast, exp2f_array_avx2_fma},
    {"Intel with AVX2 and FMA (Haswell)", {no, yes, yes, no, no}, exp2f_fast, exp2f_array_avx2_fma},
    {"AVX2 without FMA", {no, no, yes, no, no}, exp2f_exact, exp2f_array_avx2},
    {"FMA without AVX2 (Piledriver)", {yes, yes, no, no, no}, exp2f_fast, exp2f_array_sse2},
    {"SSE2 alone", {no, no, no, no, no}, exp2f_exact, exp2f_array_sse2},
};

// The machine's answers for the scope of one check.
class Pretend {
public:
    explicit Pretend(const Machine& m) : saved_(exp2f_pretend::machine) { exp2f_pretend::machine = m; }
    ~Pretend() { exp2f_pretend::machine = saved_; }
    Pretend(const Pretend&) = delete;
    Pretend& operator=(const Pretend&) = delete;

private:
    Machine saved_;
};

TEST(Policy, EachMachineGetsItsVariants) {
    for (const Row& r : rows) {
        const Pretend pretend(r.answers);
        exp2f_cpu::init();
        EXPECT_EQ(EXP2F_FIRST_FIT(EXP2F_SCALAR_POLICY), r.scalar) << r.machine << ": the scalar policy";
        EXPECT_EQ(exp2f_resolve(), r.scalar) << r.machine << ": exp2f's resolver";
        EXPECT_EQ(EXP2F_FIRST_FIT(EXP2F_BATCH_POLICY), r.batch) << r.machine << ": the batch policy";
    }
}

#define SKIP_UNLESS_EMULATION_RUNS_HERE()                                  \
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) \
    GTEST_SKIP() << "this processor has no AVX2 and FMA, which the emulated AVX-512 build needs"

TEST(Policy, TheAvx512EntriesRunWhereTheProbeReportsAvx512) {
    SKIP_UNLESS_EMULATION_RUNS_HERE();
    EXPECT_EQ(exp2f_resolve(), exp2f_fast_avx512);
    EXPECT_EQ(exp2f_array_variant(), exp2f_array_avx512);
    // The bound entries against the exact steps, on a stride through all
    // patterns.
    std::vector<float> x, y;
    for (std::uint64_t p = 0; p < (1ull << 32); p += 65537)
        x.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(p)));
    y.resize(x.size());
    exp2f_array(y.data(), x.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::uint32_t want = exp2f_sweep::fold_nan(std::bit_cast<std::uint32_t>(exp2f_exact(x[i])));
        ASSERT_EQ(exp2f_sweep::fold_nan(std::bit_cast<std::uint32_t>(exp2f(x[i]))), want)
            << "exp2f, x = 0x" << std::hex << std::bit_cast<std::uint32_t>(x[i]);
        ASSERT_EQ(exp2f_sweep::fold_nan(std::bit_cast<std::uint32_t>(y[i])), want)
            << "exp2f_array, x = 0x" << std::hex << std::bit_cast<std::uint32_t>(x[i]);
    }
}

}  // namespace
