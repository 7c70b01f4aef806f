// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// kernel_flags.cpp - the overflow (O), underflow (U) and invalid (I) flags
// that each x86-64 kernel of exp2f_array raises on 16 copies of an
// argument, beside those of exp2f, for docs/python.md (Floating-point
// errors).  Kernels the processor lacks are shown as "-".  Built against
// the library's exp2f_internals archive:
//   cmake -S . -B build/flags -DCMAKE_BUILD_TYPE=Release -DEXP2F_BUILD_TESTS=OFF
//          -DEXP2F_BUILD_TOOLS=OFF -DEXP2F_BUILD_BENCHMARKS=OFF -DEXP2F_BUILD_SHARED=OFF
//   cmake --build build/flags --target exp2f_internals
//   g++ -O1 -fno-builtin-exp2f python/bench/kernel_flags.cpp build/flags/libexp2f_internals.a -o build/flags/kernel_flags
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

extern "C" {
float exp2f(float x);
void exp2f_array_sse2(float* y, const float* x, size_t n);
void exp2f_array_avx2(float* y, const float* x, size_t n);
void exp2f_array_avx2_fma(float* y, const float* x, size_t n);
void exp2f_array_avx512(float* y, const float* x, size_t n);
}

namespace {

// The flags of fetestexcept's answer as "O", "U" and "I", or "." for none.
const char* flags_text(int raised) {
    static char text[4];
    int at = 0;
    if (raised & FE_OVERFLOW) text[at++] = 'O';
    if (raised & FE_UNDERFLOW) text[at++] = 'U';
    if (raised & FE_INVALID) text[at++] = 'I';
    if (at == 0) text[at++] = '.';
    text[at] = '\0';
    return text;
}

}  // namespace

int main() {
    __builtin_cpu_init();
    const float inf = std::numeric_limits<float>::infinity();
    const float args[] = {126.0f,   128.0f, 1023.5f,  1024.0f, -126.5f, -150.0f, -200.0f,      -1022.5f,
                          -1023.0f, -1e30f, -3.4e38f, 1e30f,   inf,     -inf,    std::nanf("")};
    struct Kernel {
        const char* name;
        void (*run)(float*, const float*, size_t);
        bool fits;
    };
    const Kernel kernels[] = {
        {"sse2", exp2f_array_sse2, true},
        {"avx2", exp2f_array_avx2, __builtin_cpu_supports("avx2") != 0},
        {"avx2_fma", exp2f_array_avx2_fma, __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")},
        {"avx512", exp2f_array_avx512, __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma")},
    };
    std::printf("%-10s %-6s", "x", "exp2f");
    for (const Kernel& k : kernels) std::printf(" %-8s", k.name);
    std::printf("\n");
    for (const float v : args) {
        float x[16], y[16];
        for (float& e : x) e = v;
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile float scalar = exp2f(v);
        (void)scalar;
        std::printf("%-10g %-6s", static_cast<double>(v), flags_text(std::fetestexcept(FE_ALL_EXCEPT)));
        for (const Kernel& k : kernels) {
            if (!k.fits) {
                std::printf(" %-8s", "-");
                continue;
            }
            std::feclearexcept(FE_ALL_EXCEPT);
            k.run(y, x, 16);
            std::printf(" %-8s", flags_text(std::fetestexcept(FE_ALL_EXCEPT)));
        }
        std::printf("\n");
    }
}
