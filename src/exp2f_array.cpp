// exp2f_array.cpp - the batch routine exp2f_array: y[i] = exp2f(x[i]).
//
// On x86-64 the vectorised variants (exp2f_array_sse2.cpp,
// exp2f_array_avx2.cpp) give exp2f's bits for every argument; the first call
// picks AVX2 if the processor and the operating system support it, else
// SSE2, and keeps the choice in an atomic pointer.  Threads that make their
// first call at once may each make the (same) choice; none sees a torn
// pointer.  Elsewhere it is a loop over exp2f.  Every variant computes in
// the default floating-point mode whatever the caller's (exp2f_fpmode.h).
#include <stddef.h>

#include "exp2f.h"
#include "exp2f_array.h"
#include "exp2f_fpmode.h"

#if EXP2F_X86_KERNELS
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

extern "C" exp2f_array_fn exp2f_array_variant(void) {
    exp2f_array_fn f = chosen.load(std::memory_order_relaxed);
    if (!f) {
        __builtin_cpu_init();
        f = __builtin_cpu_supports("avx2") ? exp2f_array_avx2 : exp2f_array_sse2;
        chosen.store(f, std::memory_order_relaxed);
    }
    return f;
}

#else

extern "C" exp2f_array_fn exp2f_array_variant(void) { return exp2f_array_portable; }

#endif

extern "C" EXP2F_API void exp2f_array(float* y, const float* x, size_t n) {
    exp2f_array_variant()(y, x, n);
}
