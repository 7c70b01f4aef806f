// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// alternating_min.cpp - exp2f_array_avx2_fma, exp2f_array_avx2 and glibc's
// 8-lane exp2f called in turn on the same 4096 arguments (the ranges of
// bench_arguments.h), 3000 times each, and the fastest call of each: on a
// machine shared with other work the minimum is the figure least moved by
// other processes.  Not built by the project; from the top of the tree:
//   g++-12 -O2 -std=c++20 -DEXP2F_X86_KERNELS=1 -Iinclude -Isrc bench/experiments/alternating_min.cpp \
//     build/default/libexp2f_internals.a -ldl -o /tmp/alternating_min && taskset -c 9 /tmp/alternating_min
#include <immintrin.h>
#include "timing.h"
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>
#include <algorithm>
#include "exp2f_dispatch.h"
using Fn = void (*)(float*, const float*, size_t);
using Vec8 = __m256 (*)(__m256);
Vec8 mv = exp2f_timing::libmvec<Vec8>("_ZGVdN8v_exp2f");
// The loop over glibc's routine on a 64-byte boundary, as the kernels'
// loops are (batch/frame.h), so that its time does not move from link to
// link.
__attribute__((target("avx2"), noinline, aligned(64))) void libmvec8(float* y, const float* x, size_t n) {
    for (size_t i = 0; i < n; i += 8) _mm256_storeu_ps(y + i, mv(_mm256_loadu_ps(x + i)));
}
using exp2f_timing::now;
std::vector<float> args(int r) {
    std::mt19937 rng(12345);
    float lo = r == 0 ? -1 : r == 2 ? -150 : -20, hi = r == 0 ? 1 : r == 2 ? -126 : 20;
    std::uniform_real_distribution<float> d(lo, hi);
    const float sp[] = {NAN, INFINITY, -INFINITY, 1000.0f, -1000.0f, 0.0f, 0x1p-30f, 128.0f};
    std::vector<float> v(4096);
    for (auto& x : v) {
        x = d(rng);
        if (r == 3 && rng() % 8 == 0) x = sp[rng() % 8];
    }
    return v;
}
int main(int argc, char** argv) {
    Fn f[] = {exp2f_array_avx2_fma, exp2f_array_avx2, libmvec8};
    const char* names[] = {"avx2_fma", "avx2", "libmvec8"};
    const char* rn[] = {"[-1,1]", "[-20,20]", "[-150,-126]", "mix"};
    int reps = argc > 1 ? atoi(argv[1]) : 3000;
    for (int r = 0; r < 4; ++r) {
        auto x = args(r);
        std::vector<float> y(4096);
        double best[3] = {1e30, 1e30, 1e30};
        for (int k = 0; k < reps; ++k)
            for (int j = 0; j < 3; ++j) {
                double t = now();
                f[j](y.data(), x.data(), 4096);
                t = now() - t;
                best[j] = std::min(best[j], t);
            }
        printf("%-12s", rn[r]);
        for (int j = 0; j < 3; ++j) printf(" %s %.3f", names[j], best[j] / 4096);
        printf("  avx2/avx2_fma %.3f  libmvec8/avx2_fma %.3f\n", best[1] / best[0], best[2] / best[0]);
    }
}
