// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// passes_avx2_fma.cpp - exp2f_array_avx2_fma's common step pass by pass, in
// cycles per 16 arguments: the kernel's own code (its source included
// here), each pass timed alone over 4096 arguments uniform in [-1, 1] (8
// blocks of 512; pass 1 includes the range test), beside the whole kernel
// and glibc's 8-lane exp2f; the fastest of 2000 calls of each, made in
// turn.  The clock is timed in the same program from a chain of dependent
// integer additions (the virtual machine has no cycle counter).  Not built
// by the project; from the top of the tree, after building build/default:
//   g++-12 -O3 -std=c++20 -mavx2 -mfma -mno-avx512f -DEXP2F_X86_KERNELS=1 -Iinclude -Isrc \
//     bench/experiments/passes_avx2_fma.cpp build/default/libexp2f_internals.a -ldl -o /tmp/passes
//   taskset -c 11 /tmp/passes
#include "batch/avx2_fma.cpp"

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {
double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}
double ghz() {
    long n = 1000000000;
    const double t = now();
    __asm__ volatile("1: add $1,%%rax\n add $1,%%rax\n add $1,%%rax\n add $1,%%rax\n sub $4,%0\n jnz 1b"
                     : "+r"(n)::"rax");
    return 1e9 / (now() - t);
}
constexpr std::size_t count = 4096, per_block = avx2_fma::block_steps * step, blocks = count / per_block;
avx2_fma::Block buf[blocks];

// Each pass alone over the blocks, on the buffers that the passes before
// it filled (pass 1 then holds B, which pass 2 overwrites with y: pass 2
// is timed on the same values each time, since z and B change nothing of
// its time).
[[gnu::noinline]] void pass1(float*, const float* x, std::size_t) {
    const avx2_fma::Table16 T = avx2_fma::load_table16();
    for (std::size_t b = 0; b < blocks; ++b) avx2_fma::pass1(buf[b], x + per_block * b, avx2_fma::block_steps, T);
}
[[gnu::noinline]] void pass2(float* y, const float*, std::size_t) {
    for (std::size_t b = 0; b < blocks; ++b) avx2_fma::pass2(buf[b], y + per_block * b, avx2_fma::block_steps);
}
[[gnu::noinline]] void pass3(float* y, const float*, std::size_t) {
    for (std::size_t b = 0; b < blocks; ++b) avx2_fma::pass3(buf[b], y + per_block * b, avx2_fma::block_steps);
}
using Vec8 = __m256 (*)(__m256);
Vec8 mvec8 = nullptr;
[[gnu::noinline]] void libmvec8(float* y, const float* x, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) _mm256_storeu_ps(y + i, mvec8(_mm256_loadu_ps(x + i)));
}
}  // namespace

int main() {
    mvec8 = reinterpret_cast<Vec8>(dlsym(dlopen("libmvec.so.1", RTLD_NOW), "_ZGVdN8v_exp2f"));
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> x(count), y(count);
    for (float& v : x) v = d(rng);
    using Fn = void (*)(float*, const float*, std::size_t);
    const Fn f[] = {exp2f_array_avx2_fma, pass1, pass2, pass3, libmvec8};
    const char* names[] = {"kernel", "pass 1", "pass 2", "pass 3", "libmvec8"};
    constexpr int kinds = sizeof f / sizeof f[0];
    double best[kinds];
    std::fill(best, best + kinds, 1e30);
    const double clock = ghz();
    for (int rep = 0; rep < 2000; ++rep)
        for (int j = 0; j < kinds; ++j) {
            if (j == 4 && !mvec8) continue;
            const double t = now();
            f[j](y.data(), x.data(), count);
            best[j] = std::min(best[j], now() - t);
        }
    std::printf("clock %.3f GHz (%zu blocks)\n", clock, blocks);
    for (int j = 0; j < kinds; ++j)
        std::printf("%-12s %6.2f cycles per 16 arguments\n", names[j], best[j] * clock / (count / step));
}
