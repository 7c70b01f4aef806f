// exp2f_array.cpp - the batch routine exp2f_array: y[i] = exp2f(x[i]).
//
// On x86-64 the vectorised variants (exp2f_array_sse2.cpp,
// exp2f_array_avx2.cpp, exp2f_array_avx512.cpp) give exp2f's bits for every
// argument; the first call picks AVX-512F (with FMA) if the processor and
// the operating system support it, else AVX2 if they support that, else
// SSE2, and keeps the choice in an atomic pointer.  Threads that make their
// first call at once may each make the (same) choice; none sees a torn
// pointer.  On AArch64 it is the NEON variant (exp2f_array_neon.cpp).
// Elsewhere it is a loop over exp2f.  Every variant computes in
// the default floating-point mode whatever the caller's (exp2f_fpmode.h).
#include <stddef.h>

#include "exp2f.h"
#include "exp2f_array.h"
#include "exp2f_fpmode.h"

#if EXP2F_X86_KERNELS
#include <cpuid.h>

#include <atomic>
#endif

namespace {
// The loop, in the mode that DefaultMode sets (out of line, so that none of
// its work is moved across the mode's change and restoration).
[[gnu::noinline]] void exp2f_loop(float* y, const float* x, size_t n) {
    for (size_t i = 0; i < n; ++i) y[i] = exp2f_local(x[i]);
}
}  // namespace

extern "C" void exp2f_array_portable(float* y, const float* x, size_t n) {
    // cppcheck-suppress unusedVariable ; a scope guard: its constructor and destructor do the work
    const exp2f_fpmode::DefaultMode mode;
    exp2f_loop(y, x, n);
}

#if EXP2F_X86_KERNELS

namespace {
std::atomic<exp2f_array_fn> chosen{nullptr};
}

// The processor's AVX-512F and FMA (CPUID leaf 7 EBX bit 16, leaf 1 ECX bit
// 12) are of use only if the operating system saves the registers: OSXSAVE
// (leaf 1 ECX bit 27) and, in XCR0, the SSE, AVX, opmask, upper-ZMM and
// high-ZMM state (bits 1, 2, 5, 6, 7).  xgetbv is written as an instruction
// of its own, since this file is compiled for the x86-64 baseline.
extern "C" bool exp2f_array_have_avx512(void) {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 27)) || !(c & (1u << 12))) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || !(b & (1u << 16))) return false;
    unsigned lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 0xE6u) == 0xE6u;
}

extern "C" exp2f_array_fn exp2f_array_variant(void) {
    exp2f_array_fn f = chosen.load(std::memory_order_relaxed);
    if (!f) {
        __builtin_cpu_init();
        f = exp2f_array_have_avx512()          ? exp2f_array_avx512
            : __builtin_cpu_supports("avx2") ? exp2f_array_avx2
                                             : exp2f_array_sse2;
        chosen.store(f, std::memory_order_relaxed);
    }
    return f;
}

#elif EXP2F_NEON_KERNELS

// AArch64: Advanced SIMD and FMA on every processor.
extern "C" exp2f_array_fn exp2f_array_variant(void) { return exp2f_array_neon; }

#else

extern "C" exp2f_array_fn exp2f_array_variant(void) { return exp2f_array_portable; }

#endif

extern "C" EXP2F_API void exp2f_array(float* y, const float* x, size_t n) {
    exp2f_array_variant()(y, x, n);
}
