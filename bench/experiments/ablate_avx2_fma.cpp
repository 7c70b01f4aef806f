// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// ablate_avx2_fma.cpp - the common step of exp2f_array_avx2_fma with stages
// left out, one template flag each (their results are wrong; only their
// time counts), beside the variant itself, the exact AVX2 variant and
// glibc's 8-lane exp2f.  Not built by the project; from the top of the
// tree, after building build/default:
//   g++-12 -O3 -std=c++20 -ffp-contract=off -mavx2 -mfma -DEXP2F_X86_KERNELS=1 -Iinclude -Isrc \
//     bench/experiments/ablate_avx2_fma.cpp build/default/libexp2f_internals.a -lbenchmark -lpthread -ldl -o /tmp/ablate
//   taskset -c 4 /tmp/ablate --benchmark_min_time=0.05 --benchmark_repetitions=9 \
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// Flags: NOINL the step out of line; ESTRIN the polynomial as
// fma(fma(z, c4, c3), z*z, fma(z, c2, c1)); NOTABLE the entry replaced by
// 1; NOTEST no range or rounding test; NOCVT no narrowing (the high words
// stored); NOREDUCE no reduction (z and the index from x itself); NOEVAL
// y = B.  TABLE8 is the variant's own lookup.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <immintrin.h>
#include <cstring>
#include <cmath>
#include <random>
#include <vector>
#include "exp2f_dispatch.h"
#include "batch/avx2_frame.h"
namespace {
// Each flag is its own bit, so stages combine with | into one template argument: T8 | NOTEST |
// NOCVT is 128 + 8 + 16 = 152. F is a compile-time constant, so a stage left out need not cost a
// branch at run time.
enum { NOINL = 1, ESTRIN = 2, NOTABLE = 4, NOTEST = 8, NOCVT = 16, NOREDUCE = 32, NOEVAL = 64, TABLE8 = 128 };
constexpr double c1 = exp2f_c1, c2 = exp2f_c2, c3 = exp2f_c3, c4 = exp2f_c4;
// Evaluates B + B*z*(c1 + z*(c2 + z*(c3 + z*c4))). B enters last, in a fused step, so the large
// term is rounded once. With NOEVAL z goes unread, and work done only for z may be dropped as
// well.
template <int F>
inline __m256d fast(__m256d B, __m256d z) {
    if (F & NOEVAL) return B;
    const __m256d A = _mm256_mul_pd(B, z);
    __m256d Q;
    if (F & ESTRIN) {
        const __m256d zz = _mm256_mul_pd(z, z);
        Q = _mm256_fmadd_pd(_mm256_fmadd_pd(z, _mm256_set1_pd(c4), _mm256_set1_pd(c3)), zz,
                            _mm256_fmadd_pd(z, _mm256_set1_pd(c2), _mm256_set1_pd(c1)));
    } else {
        const __m256d R = _mm256_fmadd_pd(z, _mm256_set1_pd(c4), _mm256_set1_pd(c3));
        const __m256d H = _mm256_fmadd_pd(z, R, _mm256_set1_pd(c2));
        Q = _mm256_fmadd_pd(z, H, _mm256_set1_pd(c1));
    }
    return _mm256_fmadd_pd(A, Q, B);
}
// Flags results whose low 29 bits, those lost in narrowing binary64 to binary32, lie within about
// 16 units of the halfway point 2^28, where a small error could change the rounding.
inline __m256i near_boundary(__m256d y0, __m256d y1) {
    const __m256i w = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(y0), _mm256_castpd_ps(y1), 0x88));
    // The bias moves the window to 0..31, which the mask clears: low bits 0x0FFFFFF0 give 0 and
    // 0x1000000F gives 0x1F, both flagged; 0x10000010 gives 0x20, not flagged.
    const __m256i d = _mm256_add_epi32(w, _mm256_set1_epi32(16 - (1 << 28)));
    return _mm256_cmpeq_epi32(_mm256_and_si256(d, _mm256_set1_epi32(0x1FFFFFE0)), _mm256_setzero_si256());
}
// 8-entry table: E[r] = 2^(r/16) as split words; factor sqrt2 for bit 3.
struct W8 {
    // The aligned loads in body need 32-byte boundaries; lo fills exactly 32 bytes, so hi starts
    // on one too.
    alignas(32) std::uint32_t lo[8], hi[8];
};
constexpr W8 w8 = [] {
    W8 w{};
    for (int r = 0; r < 8; ++r) {
        auto e = __builtin_bit_cast(std::uint64_t, exp2f_table[r + 8]);
        w.lo[r] = (std::uint32_t)e;
        w.hi[r] = (std::uint32_t)(e >> 32);
    }
    return w;
}();
template <int F, bool inl>
struct Step;
// One step over 16 floats: reduction and scale s, polynomial, tests, narrowing, store. The literal
// 16 and 2 further down rely on four vectors of doubles in two groups.
template <int F>
__attribute__((always_inline)) inline void body(float* y, const float* x, const Table& T) {
    __m256d z[vectors], s[vectors], r[vectors];
    if ((F & NOREDUCE) && !(F & TABLE8)) {
        for (std::size_t i = 0; i < vectors; ++i) {
            z[i] = _mm256_cvtps_pd(_mm_loadu_ps(x + 4 * i));
        }
        if (F & NOTABLE)
            for (std::size_t i = 0; i < vectors; ++i) s[i] = _mm256_set1_pd(1.0);
        else {
            // reduce16 yields the remainders and the entries together; zz takes the remainders,
            // which are not used, so z stays x itself.
            __m256d zz[vectors];
            reduce16(x, T, zz, s);
        }
    } else if (F & TABLE8) {
        const __m256d shift = _mm256_set1_pd(shift64);
        __m256d t[vectors];
        EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) {
            const __m256d xd = _mm256_cvtps_pd(_mm_loadu_ps(x + 4 * i));
            if (F & NOREDUCE) {
                t[i] = xd;
                z[i] = xd;
            } else {
                // Adding shift64 rounds xd and leaves the rounded value as an integer in the low
                // bits of t; subtracting it again gives the rounded value, and z is the remainder.
                // Reassociating these steps, as -ffast-math allows, would make z zero.
                t[i] = _mm256_add_pd(xd, shift);
                z[i] = _mm256_sub_pd(xd, _mm256_sub_pd(t[i], shift));
            }
        }
        const __m256i L = _mm256_load_si256((const __m256i*)w8.lo), H = _mm256_load_si256((const __m256i*)w8.hi);
        EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
            const __m256i m = _mm256_castps_si256(
                _mm256_shuffle_ps(_mm256_castpd_ps(t[2 * g]), _mm256_castpd_ps(t[2 * g + 1]), 0x88));
            // The permute reads only bits 0 to 2 of each index, so whatever m holds, it stays
            // within the 8 entries.
            const __m256i lo = _mm256_permutevar8x32_epi32(L, m);
            __m256i hi = _mm256_permutevar8x32_epi32(H, m);
            // Bits 4 and up of m land on the exponent field. For m = 43 = 2*16 + 11, the entry is
            // 2^(3/16), bit 3 brings sqrt2 and the exponent grows by 2: 3/16 + 8/16 + 2 = 43/16.
            hi = _mm256_add_epi32(hi, _mm256_and_si256(_mm256_slli_epi32(m, 16), _mm256_set1_epi32((int)0xFFF00000u)));
            // The unpacks work within 128-bit halves, as the shuffle that built m did, so they
            // restore the argument order without a cross-lane permute.
            s[2 * g] = _mm256_castsi256_pd(_mm256_unpacklo_epi32(lo, hi));
            s[2 * g + 1] = _mm256_castsi256_pd(_mm256_unpackhi_epi32(lo, hi));
        }
        EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) {
            // blendv looks at the sign bit alone; shifting left by 60 brings bit 3 of t to bit 63.
            const __m256d f = _mm256_blendv_pd(_mm256_set1_pd(1.0), _mm256_set1_pd(0x1.6a09e667f3bcdp0),
                                               _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(t[i]), 60)));
            s[i] = _mm256_mul_pd(s[i], f);
        }
        if (F & NOTABLE)
            for (std::size_t i = 0; i < vectors; ++i) s[i] = _mm256_set1_pd(1.0);
    } else {
        reduce16(x, T, z, s);
        if (F & NOTABLE)
            for (std::size_t i = 0; i < vectors; ++i) s[i] = _mm256_set1_pd(1.0);
    }
    EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) r[i] = fast<F>(s[i], z[i]);
    __m256 ys[groups];
    __m256i other = _mm256_setzero_si256();
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        if (!(F & NOTEST)) {
            const __m256i ax =
                _mm256_and_si256(_mm256_loadu_si256((const __m256i*)(x + 8 * g)), _mm256_set1_epi32(0x7FFFFFFF));
            // 0x42FC0000 is 126.0f. Compared as integers, magnitudes above it include infinities
            // and NaNs, so one comparison catches them all; exactly 126 passes.
            other = _mm256_or_si256(other, _mm256_cmpgt_epi32(ax, _mm256_set1_epi32(0x42FC0000)));
            other = _mm256_or_si256(other, near_boundary(r[2 * g], r[2 * g + 1]));
        }
        if (F & NOCVT)
            ys[g] = _mm256_shuffle_ps(_mm256_castpd_ps(r[2 * g]), _mm256_castpd_ps(r[2 * g + 1]), 0xDD);
        else
            ys[g] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(r[2 * g])),
                                         _mm256_cvtpd_ps(r[2 * g + 1]), 1);
    }
    // One flagged lane sends all 16 through the exact routine, which needs the arguments again,
    // hence x beside buf.
    if (!(F & NOTEST) && !_mm256_testz_si256(other, other)) [[unlikely]] {
        float buf[16];
        for (int g = 0; g < 2; ++g) _mm256_storeu_ps(buf + 8 * g, ys[g]);
        exp2f_array_exact_lanes(buf, x, 0xFFFF);
        for (int g = 0; g < 2; ++g) ys[g] = _mm256_loadu_ps(buf + 8 * g);
    }
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) _mm256_storeu_ps(y + 8 * g, ys[g]);
}
template <int F>
[[gnu::noinline]] void step_out(float* y, const float* x, const Table& T) {
    body<F>(y, x, T);
}
// Kept out of line so that it is a real call from B, like the library's routines. A tail shorter
// than 16 is not written; B passes 4096, which is 256 whole steps.
template <int F>
[[gnu::noinline]] void run(float* y, const float* x, std::size_t n) {
    const Table T = load_table();
    for (std::size_t i = 0; i + 16 <= n; i += 16) {
        if (F & NOINL)
            step_out<F>(y + i, x + i, T);
        else
            body<F>(y + i, x + i, T);
    }
}
using Vec8 = __m256 (*)(__m256);
// Resolved during static initialisation, before main. The handle is never closed, so the pointer
// stays valid throughout the run.
Vec8 mv = (Vec8)dlsym(dlopen("libmvec.so.1", RTLD_NOW), "_ZGVdN8v_exp2f");
// n must be a multiple of 8, since each pass loads and stores 8 floats.
[[gnu::noinline]] void libmvec8(float* y, const float* x, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) _mm256_storeu_ps(y + i, mv(_mm256_loadu_ps(x + i)));
}
std::vector<float> args(float lo, float hi) {
    std::mt19937 g(12345);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(4096);
    for (auto& x : v) x = d(g);
    return v;
}
template <void (*f)(float*, const float*, std::size_t)>
void B(benchmark::State& st) {
    std::vector<float> x;
    int r = (int)st.range(0);
    if (r == 0)
        x = args(-1, 1);
    else if (r == 1)
        x = args(-20, 20);
    else if (r == 2)
        x = args(-150, -126);
    else {
        x = args(-20, 20);
        // A second generator picks the replacements, so the arguments left alone equal those of
        // set 1.
        std::mt19937 g(7);
        const float sp[] = {NAN, INFINITY, -INFINITY, 1000.0f, -1000.0f, 0.0f, 0x1p-30f, 128.0f};
        for (auto& v : x)
            if (g() % 8 == 0) v = sp[g() % 8];
    }
    std::vector<float> y(4096);
    for (auto _ : st) {
        f(y.data(), x.data(), 4096);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * 4096);
}
}  // namespace
// The ablations run on [-1,1] only, where the range test never fires; only near_boundary can send
// a step to the exact lanes.
#define R(f) BENCHMARK(B<f>)->Arg(0)
constexpr int T8 = TABLE8;
BENCHMARK(B<libmvec8>)->DenseRange(0, 3);
BENCHMARK(B<exp2f_array_avx2_fma>)->DenseRange(0, 3);
BENCHMARK(B<exp2f_array_avx2>)->DenseRange(0, 3);
R(run<T8>);
R(run<T8 | NOINL>);
R(run<T8 | ESTRIN>);
R(run<T8 | NOTABLE>);
R(run<T8 | NOTEST>);
R(run<T8 | NOCVT>);
R(run<T8 | NOREDUCE>);
R(run<T8 | NOEVAL>);
// From here the flags accumulate, so the difference between neighbouring rows shows what one more
// stage costs.
R(run<T8 | NOTEST | NOCVT>);
R(run<T8 | NOTEST | NOCVT | NOTABLE>);
R(run<T8 | NOTEST | NOCVT | NOTABLE | NOREDUCE>);
R(run<T8 | NOTEST | NOCVT | NOTABLE | NOREDUCE | NOEVAL>);
BENCHMARK_MAIN();
