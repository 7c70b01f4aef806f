// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// forms_avx2_fma.cpp - other arrangements of exp2f_array_avx2_fma's common
// step, built from the kernel's own pieces (its source included here), one
// per FORM, beside the kernel and glibc's 8-lane exp2f: the fastest of 3000
// calls of each on 4096 arguments uniform in [-1, 1] and [-20, 20], made in
// turn, in cycles per 16 arguments (the clock timed from a chain of
// dependent integer additions).  With the argument "check", the form's
// results on all 2^32 patterns, in place, against exp2f_array_avx2.
//   FORM=1  entries written by integer code (load, store) a few steps
//           ahead, and loaded by pass 2 as vectors;
//   FORM=2  one pass: the reduction, the indices moved to general
//           registers (vmovq, vpextrq), the entries, the evaluation;
//   FORM=3  the reduction of the next block interleaved with pass 2;
//   FORM=4  pass 2 with each step's entries loaded a step ahead;
//   FORM=5  pass 2 with the rounding test and a branch at every step.
// Not built by the project; from the top of the tree, after building
// build/default:
//   for f in 1 2 3 4 5; do
//     g++-12 -O3 -std=c++20 -mavx2 -mfma -mno-avx512f -DEXP2F_X86_KERNELS=1 -DFORM=$f -Iinclude -Isrc \
//       bench/experiments/forms_avx2_fma.cpp build/default/libexp2f_internals.a -ldl -lpthread -o /tmp/forms
//     taskset -c 11 /tmp/forms
//   done
#include "batch/avx2_fma.cpp"

#include "timing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace forms {
using namespace avx2_fma;

// Pass 2's step without its rounding test: y stored, r returned.
__attribute__((always_inline)) inline void eval_store(const __m256d B[vectors], const float* z, float* y,
                                                      __m256d r[vectors]) {
    for (std::size_t v = 0; v < vectors; ++v) {
        r[v] = fast(B[v], _mm256_cvtps_pd(_mm_load_ps(z + 4 * v)));
        _mm_storeu_ps(y + 4 * v, _mm256_cvtpd_ps(r[v]));
    }
}
__attribute__((always_inline)) inline void keep_least(__m256i& least, const __m256d r[vectors]) {
    for (std::size_t g = 0; g < groups; ++g) least = _mm256_min_epu32(least, distance(r[2 * g], r[2 * g + 1]));
}
__attribute__((always_inline)) inline void finish(const Block& b, float* y, std::size_t steps, __m256i least) {
    if (any_sign(_mm256_cmpeq_epi32(least, _mm256_setzero_si256()))) [[unlikely]]
        flagged_lanes(b, y, steps);
}
__attribute__((always_inline)) inline void entries_of(const Block& b, std::size_t k, __m256d B[vectors]) {
    for (std::size_t v = 0; v < vectors; ++v) B[v] = entries4(b.index + k + 4 * v);
}

#if FORM == 1
// The entries of step s by integer code into E, four steps ahead of pass 2.
constexpr std::size_t ahead = 4;
__attribute__((always_inline)) inline void integer_entries(const Block& b, std::uint64_t* E, std::size_t s) {
    for (std::size_t j = 0; j < step; ++j) {
        std::int64_t i = b.index[step * s + j];
        __asm__("" : "+r"(i));
        E[step * s + j] = std::bit_cast<std::uint64_t>(entries.e[i + 1]);
    }
}
std::size_t block(float* y, const float* x, std::size_t n) {
    Block b;
    alignas(32) std::uint64_t E[block_steps * step];
    const std::size_t steps = pass1(b, x, n / step < block_steps ? n / step : block_steps);
    for (std::size_t s = 0; s < ahead && s < steps; ++s) integer_entries(b, E, s);
    __m256i least = _mm256_set1_epi32(-1);
    for (std::size_t s = 0; s < steps; ++s) {
        if (s + ahead < steps) integer_entries(b, E, s + ahead);
        __m256d B[vectors], r[vectors];
        for (std::size_t v = 0; v < vectors; ++v)
            B[v] = _mm256_load_pd(reinterpret_cast<const double*>(E + step * s + 4 * v));
        eval_store(B, b.z + step * s, y + step * s, r);
        keep_least(least, r);
    }
    finish(b, y, steps, least);
    return step * steps;
}
#elif FORM == 2
// One pass, at most block_steps steps; the rounding test at each step, x
// being intact there.
std::size_t block(float* y, const float* x, std::size_t n) {
    const std::size_t most = n / step < block_steps ? n / step : block_steps;
    const __m256 shift = _mm256_set1_ps(exp2f_shift);
    const double* e = entries.e + 1;
    std::size_t s = 0;
    for (; s < most && (s == 0 || !needs_other(x + step * s)); ++s) {
        const std::size_t k = step * s;
        __m256d r[vectors];
        __m128 o[vectors];
        for (std::size_t g = 0; g < groups; ++g) {
            const __m256 xv = _mm256_loadu_ps(x + k + 8 * g);
            const __m256 t = _mm256_add_ps(xv, shift);
            const __m256 z8 = _mm256_sub_ps(xv, _mm256_sub_ps(t, shift));
            const __m256i i8 =
                _mm256_sub_epi32(_mm256_castps_si256(t), _mm256_set1_epi32(static_cast<int>(index_bias)));
            const __m128i il = _mm256_castsi256_si128(i8), ih = _mm256_extracti128_si256(i8, 1);
            const std::uint64_t p[4] = {static_cast<std::uint64_t>(_mm_cvtsi128_si64(il)),
                                        static_cast<std::uint64_t>(_mm_extract_epi64(il, 1)),
                                        static_cast<std::uint64_t>(_mm_cvtsi128_si64(ih)),
                                        static_cast<std::uint64_t>(_mm_extract_epi64(ih, 1))};
            for (std::size_t h = 0; h < 2; ++h) {
                const std::int64_t i0 = static_cast<std::int32_t>(p[2 * h]),
                                   i1 = static_cast<std::int64_t>(p[2 * h]) >> 32,
                                   i2 = static_cast<std::int32_t>(p[2 * h + 1]),
                                   i3 = static_cast<std::int64_t>(p[2 * h + 1]) >> 32;
                const __m128d lo = _mm_loadh_pd(_mm_load_sd(e + i0), e + i1);
                const __m128d hi = _mm_loadh_pd(_mm_load_sd(e + i2), e + i3);
                const __m128 zh = h ? _mm256_extractf128_ps(z8, 1) : _mm256_castps256_ps128(z8);
                const std::size_t v = 2 * g + h;
                r[v] = fast(_mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1), _mm256_cvtps_pd(zh));
                o[v] = _mm256_cvtpd_ps(r[v]);
            }
        }
        const unsigned flagged = flags(r);
        float xc[step];
        if (flagged) std::memcpy(xc, x + k, sizeof xc);
        for (std::size_t v = 0; v < vectors; ++v) _mm_storeu_ps(y + k + 4 * v, o[v]);
        if (flagged) exp2f_array_exact_lanes(y + k, xc, flagged);
    }
    return step * s;
}
#elif FORM == 3
// The clean run first (at most 8 blocks), then its blocks, the reduction
// of block i + 1 beside pass 2 of block i; the two blocks' buffers apart
// by a distance that is no multiple of 4096.
std::size_t block(float* y, const float* x, std::size_t n) {
    constexpr std::size_t run_max = 8 * block_steps;
    const std::size_t most = n / step < run_max ? n / step : run_max;
    std::size_t L = 1;
    while (L < most && !needs_other(x + step * L)) ++L;
    struct Two {
        Block a;
        char pad[1088];
        Block b;
    } two;
    Block* const buf[2] = {&two.a, &two.b};
    const std::size_t nb = (L + block_steps - 1) / block_steps;
    for (std::size_t s = 0; s < (L < block_steps ? L : block_steps); ++s)
        reduce(x + step * s, buf[0]->z + step * s, buf[0]->index + step * s);
    for (std::size_t bi = 0; bi < nb; ++bi) {
        Block& cur = *buf[bi & 1];
        Block& nxt = *buf[(bi + 1) & 1];
        const std::size_t base = bi * block_steps, cs = L - base < block_steps ? L - base : block_steps;
        const std::size_t ns = bi + 1 < nb ? (L - base - cs < block_steps ? L - base - cs : block_steps) : 0;
        const float* xn = x + step * (base + block_steps);
        float* yc = y + step * base;
        __m256i least = _mm256_set1_epi32(-1);
        for (std::size_t s = 0; s < cs; ++s) {
            if (s < ns) reduce(xn + step * s, nxt.z + step * s, nxt.index + step * s);
            __m256d B[vectors], r[vectors];
            entries_of(cur, step * s, B);
            eval_store(B, cur.z + step * s, yc + step * s, r);
            keep_least(least, r);
        }
        finish(cur, yc, cs, least);
    }
    return step * L;
}
#elif FORM == 4
std::size_t block(float* y, const float* x, std::size_t n) {
    Block b;
    const std::size_t steps = pass1(b, x, n / step < block_steps ? n / step : block_steps);
    __m256i least = _mm256_set1_epi32(-1);
    __m256d B[vectors];
    entries_of(b, 0, B);
    for (std::size_t s = 0; s < steps; ++s) {
        __m256d Bn[vectors], r[vectors];
        if (s + 1 < steps) entries_of(b, step * (s + 1), Bn);
        eval_store(B, b.z + step * s, y + step * s, r);
        keep_least(least, r);
        for (std::size_t v = 0; v < vectors; ++v) B[v] = Bn[v];
    }
    finish(b, y, steps, least);
    return step * steps;
}
#elif FORM == 5
std::size_t block(float* y, const float* x, std::size_t n) {
    Block b;
    const std::size_t steps = pass1(b, x, n / step < block_steps ? n / step : block_steps);
    for (std::size_t s = 0; s < steps; ++s) {
        __m256d B[vectors], r[vectors];
        entries_of(b, step * s, B);
        eval_store(B, b.z + step * s, y + step * s, r);
        __m256i near = _mm256_cmpeq_epi32(distance(r[0], r[1]), _mm256_setzero_si256());
        near = _mm256_or_si256(near, _mm256_cmpeq_epi32(distance(r[2], r[3]), _mm256_setzero_si256()));
        if (any_sign(near)) [[unlikely]]
            flagged_lanes(b, y, steps);  // the whole block again: rare
    }
    return step * steps;
}
#else
#error "FORM is 1 to 5"
#endif

struct K : avx2_fma::Kernel {
    __attribute__((always_inline)) static std::size_t block(float* y, const float* x, std::size_t n, const context&) {
        return forms::block(y, x, n);
    }
};
}  // namespace forms

void exp2f_array_form(float* y, const float* x, std::size_t n) { frame::entry<forms::K>(y, x, n); }

namespace {
using exp2f_timing::now, exp2f_timing::ghz;
using Vec8 = __m256 (*)(__m256);
Vec8 mvec8 = nullptr;
[[gnu::noinline]] void libmvec8(float* y, const float* x, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) _mm256_storeu_ps(y + i, mvec8(_mm256_loadu_ps(x + i)));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "check")) {
        const unsigned T = std::thread::hardware_concurrency();
        std::vector<std::thread> th;
        std::vector<unsigned long> bad(T);
        for (unsigned t = 0; t < T; ++t)
            th.emplace_back([t, T, &bad] {
                std::vector<float> a(1 << 16), b, c(1 << 16);
                for (std::uint64_t hi = t; hi < 65536; hi += T) {
                    for (std::uint32_t lo = 0; lo < 65536; ++lo)
                        a[lo] = std::bit_cast<float>(static_cast<std::uint32_t>(hi << 16 | lo));
                    b = a;
                    exp2f_array_form(b.data(), b.data(), b.size());
                    exp2f_array_avx2(c.data(), a.data(), a.size());
                    for (std::size_t i = 0; i < b.size(); ++i)
                        if (std::bit_cast<std::uint32_t>(b[i]) != std::bit_cast<std::uint32_t>(c[i]) &&
                            !(b[i] != b[i] && c[i] != c[i]))
                            ++bad[t];
                }
            });
        unsigned long nb = 0;
        for (std::size_t t = 0; t < T; ++t) th[t].join(), nb += bad[t];
        std::printf("FORM %d: %lu results differ from exp2f_array_avx2's\n", FORM, nb);
        return nb != 0;
    }
    mvec8 = exp2f_timing::libmvec<Vec8>("_ZGVdN8v_exp2f");
    using Fn = void (*)(float*, const float*, std::size_t);
    const Fn f[] = {exp2f_array_form, exp2f_array_avx2_fma, libmvec8};
    const double clock = ghz();
    for (float r : {1.0f, 20.0f}) {
        std::mt19937 rng(12345);
        std::uniform_real_distribution<float> d(-r, r);
        std::vector<float> x(4096), y(4096);
        for (float& v : x) v = d(rng);
        double best[3] = {1e30, 1e30, 1e30};
        for (int rep = 0; rep < 3000; ++rep)
            for (int j = 0; j < 3; ++j) {
                if (j == 2 && !mvec8) continue;
                const double t = now();
                f[j](y.data(), x.data(), x.size());
                best[j] = std::min(best[j], now() - t);
            }
        std::printf("FORM %d, [-%g, %g]: form %.1f, kernel %.1f, libmvec8 %.1f cycles per 16 (clock %.2f GHz)\n", FORM,
                    r, r, best[0] * clock / 256, best[1] * clock / 256, best[2] * clock / 256, clock);
    }
}
