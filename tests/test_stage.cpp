// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// One evaluation with fused operations on its own (EXP2F_TEST_VARIANT, its row's
// name in exp2f_variants.h): its bound (common/core.h) and its rounding
// test over every argument of the main path it takes (stage_sweep.h),
// built from the library's source with its row's options and run where
// the processor has what its policy row needs (skipped elsewhere).  Each
// adapter below hands the sweep the evaluation's y and its test's
// decisions.  FastStageSample runs every 61st argument, where an emulator
// takes minutes for all: a fault of the table or the evaluation moves y
// beyond the bound on every lane it touches, long before it changes a
// result's bits.
#include <cstdint>

#define EXP2F_STAGE_IS(name) (EXP2F_STAGE_ID_##name == EXP2F_STAGE_ID)
#define EXP2F_STAGE_ID_fast 1
#define EXP2F_STAGE_ID_fast_avx512 2
#define EXP2F_STAGE_ID_array_avx2_fma 3
#define EXP2F_STAGE_ID_array_avx512 4
#define EXP2F_STAGE_ID_array_neon 5
#define EXP2F_STAGE_ID_OF(name) EXP2F_STAGE_ID_##name
#define EXP2F_STAGE_ID_EXPAND(name) EXP2F_STAGE_ID_OF(name)
#define EXP2F_STAGE_ID EXP2F_STAGE_ID_EXPAND(EXP2F_TEST_VARIANT)
#define EXP2F_BOUND_OF(name) exp2f_bound_##name
#define EXP2F_BOUND(name) EXP2F_BOUND_OF(name)

// NOLINTBEGIN(bugprone-suspicious-include): the stages have internal linkage
#if EXP2F_STAGE_IS(fast)
#include "scalar/fast_fma.cpp"
#elif EXP2F_STAGE_IS(fast_avx512)
#include "scalar/fast_avx512.cpp"
#elif EXP2F_STAGE_IS(array_avx2_fma)
#include "batch/avx2_fma.cpp"
#elif EXP2F_STAGE_IS(array_avx512)
#include "batch/avx512.cpp"
#elif EXP2F_STAGE_IS(array_neon)
#include "batch/neon.cpp"
#else
#error "no adapter for EXP2F_TEST_VARIANT in tests/test_stage.cpp"
#endif
// NOLINTEND(bugprone-suspicious-include)

#include "stage_sweep.h"
#include "variant_needs.h"

namespace {

// The batch kernels' rounding test by its definition, on one lane's y:
// within the window of a midpoint, the low 29 bits of y (of y + 2^-126
// below 2^-126) within window below or window - 1 above 2^28.
[[maybe_unused]] bool batch_leaves(double y) {
    const double t = y < 0x1p-126 ? y + 0x1p-126 : y;
    const std::uint64_t low = std::bit_cast<std::uint64_t>(t) & 0x1FFFFFFF;
    return ((low + exp2f_fast_window - (1u << 28)) & 0x1FFFFFFF) < 2 * exp2f_fast_window;
}

#if EXP2F_STAGE_IS(fast) || EXP2F_STAGE_IS(fast_avx512)
// The scalar fast evaluation (scalar/fast_steps.h, either reduction), with
// the test of its result range: below 2^-126 (x < -126) or normal.
struct Stage {
    static constexpr unsigned lanes = 1;
    static constexpr exp2f_stage::Range range = exp2f_stage::main_path;
    static int load() { return 0; }
    static std::uint32_t evaluate(const float* x, double* y, int) {
        y[0] = fast_unrounded(x[0]);
        return std::bit_cast<std::uint32_t>(x[0]) > exp2f_small_results ? fast_decides_small(y[0])
                                                                        : fast_decides_normal(y[0]);
    }
};
#elif EXP2F_STAGE_IS(array_avx2_fma)
// The common step's evaluation, sixteen lanes, |x| <= 126 alone, as pass 2
// evaluates it from what pass 1 stores.
struct Stage {
    static constexpr unsigned lanes = 16;
    static constexpr exp2f_stage::Range range = exp2f_stage::normal_results;
    static int load() { return 0; }
    static std::uint32_t evaluate(const float* x, double* y, int) {
        avx2_fma::Block b;
        avx2_fma::reduce(x, b.z, b.index);
        __m256d r[vectors];
        avx2_fma::evaluate(b, 0, r);
        for (std::size_t v = 0; v < vectors; ++v) _mm256_storeu_pd(y + 4 * v, r[v]);
        return ~avx2_fma::flags(r) & 0xFFFF;
    }
    static bool leaves(double y) { return batch_leaves(y); }  // every result here is normal
};

// The values the kernel's proof is about, bit for bit, on every argument of
// the common step: z is exp2f's, and the entry B is exp2f's s * 2^k,
// exp2f_table[j + 8] * 2^k for m = 16 k + j, j in [-8, 7].  A wrong table
// word can stay within the bound and be caught by nothing else.
double proof_entry(float x) {
    const std::int32_t m = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(x + exp2f_shift) - 0x49400000u);
    return std::ldexp(exp2f_table[(m + 8) & 15], (m + 8) >> 4);
}

TEST(FastStageEntry, array_avx2_fma) {
    // cppcheck-suppress knownConditionTrueFalse ; it depends on the processor, which cppcheck's configuration leaves out
    if (const char* why = exp2f_test::variant_cannot_run_here()) GTEST_SKIP() << why;
    constexpr exp2f_stage::Range range = exp2f_stage::normal_results;
    constexpr std::uint32_t size = exp2f_sweep::chunk_size;
    constexpr std::uint32_t chunks = (range.positive_end - range.first + size - 1) / size;
    std::atomic<std::uint32_t> wrong{0}, shown{0};
    exp2f_sweep::for_each_chunk(0, 2 * chunks, exp2f_sweep::default_threads(), [&](unsigned c) {
        // cppcheck-suppress unusedVariable ; a scope guard: its constructor and destructor do the work
        const exp2f_fpmode::DefaultMode mode;
        const std::uint32_t sign = c < chunks ? 0 : 0x80000000;
        const std::uint32_t lo = range.first + (c % chunks) * size;
        const std::uint32_t hi = lo + size < range.positive_end ? lo + size : range.positive_end;
        std::uint32_t n_wrong = 0;
        avx2_fma::Block b;
        for (std::uint32_t p = lo; p < hi; p += 16) {
            alignas(32) float x[16];
            alignas(32) double Bs[16];
            for (std::uint32_t i = 0; i < 16; ++i) x[i] = std::bit_cast<float>((p + i < hi ? p + i : p) | sign);
            avx2_fma::reduce(x, b.z, b.index);
            for (std::size_t v = 0; v < vectors; ++v) _mm256_store_pd(Bs + 4 * v, avx2_fma::entries4(b.index + 4 * v));
            for (std::uint32_t i = 0; i < 16; ++i) {
                const float t = x[i] + exp2f_shift;
                if (std::bit_cast<std::uint64_t>(Bs[i]) == std::bit_cast<std::uint64_t>(proof_entry(x[i])) &&
                    std::bit_cast<std::uint32_t>(b.z[i]) == std::bit_cast<std::uint32_t>(x[i] - (t - exp2f_shift)))
                    continue;
                ++n_wrong;
                if (shown.fetch_add(1) < 5)
                    std::printf("x = 0x%08x (%a): B = %a (want %a), z = %a\n", std::bit_cast<std::uint32_t>(x[i]),
                                static_cast<double>(x[i]), Bs[i], proof_entry(x[i]), static_cast<double>(b.z[i]));
            }
        }
        wrong += n_wrong;
    });
    EXPECT_EQ(wrong.load(), 0u) << "lanes whose B or z is not the one of the proof";
}
#elif EXP2F_STAGE_IS(array_avx512)
// Sixteen lanes as the kernel's step evaluates them, the test on y + 2^-126
// for results below 2^-126 (tested).
struct Stage {
    static constexpr unsigned lanes = 16;
    static constexpr exp2f_stage::Range range = exp2f_stage::main_path;
    static avx512::Kernel::context load() { return avx512::Kernel::load(); }
    static std::uint32_t evaluate(const float* x, double* y, const avx512::Kernel::context& c) {
        const __m512d shift = _mm512_set1_pd(0x1.8p48);
        const __m512d x0 = _mm512_cvtps_pd(_mm256_loadu_ps(x)), x1 = _mm512_cvtps_pd(_mm256_loadu_ps(x + 8));
        const __m512d t0 = _mm512_add_pd(x0, shift), t1 = _mm512_add_pd(x1, shift);
        const __m512d z0 = _mm512_sub_pd(x0, _mm512_sub_pd(t0, shift)),
                      z1 = _mm512_sub_pd(x1, _mm512_sub_pd(t1, shift));
        const __m512d y0 = avx512::fast8(z0, _mm512_castpd_si512(t0), c.T0, c.T1);
        const __m512d y1 = avx512::fast8(z1, _mm512_castpd_si512(t1), c.T0, c.T1);
        _mm512_storeu_pd(y, y0);
        _mm512_storeu_pd(y + 8, y1);
        return avx512::clear_of_boundary(0xFFFF, avx512::tested(y0), avx512::tested(y1));
    }
    static bool leaves(double y) { return batch_leaves(y); }
};
#elif EXP2F_STAGE_IS(array_neon)
// Four lanes as the kernel evaluates them, the test on y + 2^-126 for
// results below 2^-126 (tested).
struct Stage {
    static constexpr unsigned lanes = 4;
    static constexpr exp2f_stage::Range range = exp2f_stage::main_path;
    static neon::table load() { return neon::load_table(); }
    static std::uint32_t evaluate(const float* x, double* y, const neon::table& T) {
        const neon::unrounded u = neon::evaluate4(vld1q_f32(x), T);
        vst1q_f64(y, u.lo);
        vst1q_f64(y + 2, u.hi);
        const uint32x4_t bit = {1, 2, 4, 8};
        return vaddvq_u32(vandq_u32(neon::clear_of_boundary({neon::tested(u.lo), neon::tested(u.hi)}), bit));
    }
};
#endif

#define EXP2F_TEST(suite, name) TEST(suite, name)  // EXP2F_TEST_VARIANT expanded first

EXP2F_TEST(FastStage, EXP2F_TEST_VARIANT) {
    // cppcheck-suppress knownConditionTrueFalse ; it depends on the processor, which cppcheck's configuration leaves out
    if (const char* why = exp2f_test::variant_cannot_run_here()) GTEST_SKIP() << why;
    const exp2f_stage::Report s = exp2f_stage::sweep<Stage>(EXP2F_BOUND(EXP2F_TEST_VARIANT));
    exp2f_stage::check(s, EXP2F_BOUND(EXP2F_TEST_VARIANT), true);
}

EXP2F_TEST(FastStageSample, EXP2F_TEST_VARIANT) {
    // cppcheck-suppress knownConditionTrueFalse ; it depends on the processor, which cppcheck's configuration leaves out
    if (const char* why = exp2f_test::variant_cannot_run_here()) GTEST_SKIP() << why;
    const exp2f_stage::Report s = exp2f_stage::sweep<Stage>(EXP2F_BOUND(EXP2F_TEST_VARIANT), 61);
    exp2f_stage::check(s, EXP2F_BOUND(EXP2F_TEST_VARIANT), false);
}

}  // namespace
