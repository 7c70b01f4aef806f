// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f_dispatch.cpp - exp2f's and exp2f_array's entries: the indirect
// function that binds exp2f to the scalar policy's variant, and the
// batch policy's choice for exp2f_array (exp2f_dispatch.h has both tables
// and says which evaluation each build runs).
#include "exp2f_dispatch.h"

#include <stddef.h>

#include "batch/portable.h"
#include "exp2f.h"

#if EXP2F_X86_KERNELS
#include <atomic>
#endif

#if EXP2F_FAST_ENTRY == 1
// exp2f_local (the library's own calls) and the exported exp2f are GNU
// indirect functions with one resolver: the dynamic linker, or the start-up
// code of a static or static-pie program, calls it once, while it applies
// the program's relocations, and binds both names to the variant it
// returns, so a call costs what a direct one does.  That is before any
// constructor has run, so the resolver initialises the CPU model itself,
// and it must need nothing that is set up later: neither sanitizer
// instrumentation nor the stack protector's canary (thread-local storage),
// both of which the attributes keep out.
#if defined(__has_attribute) && __has_attribute(no_stack_protector)
#define EXP2F_RESOLVER_ATTRIBUTES __attribute__((no_stack_protector, no_sanitize("address", "thread", "undefined")))
#else
#define EXP2F_RESOLVER_ATTRIBUTES __attribute__((no_sanitize("address", "thread", "undefined")))
#endif
extern "C" {
using exp2f_variant_fn = float (*)(float);
// (A hidden function of external linkage: Clang resolves the ifunc
// attribute's name only to such a definition.)
EXP2F_RESOLVER_ATTRIBUTES EXP2F_LOCAL exp2f_variant_fn exp2f_resolve(void) {
    exp2f_cpu::init();
    return EXP2F_FIRST_FIT(EXP2F_SCALAR_POLICY);
}
float exp2f_local(float x) EXP2F_NOTHROW __attribute__((ifunc("exp2f_resolve")));
EXP2F_API float exp2f(float x) EXP2F_NOTHROW __attribute__((ifunc("exp2f_resolve")));
}
#endif

#if EXP2F_X86_KERNELS
namespace {
std::atomic<exp2f_array_fn> chosen{nullptr};
}

// The first call makes the choice and keeps it in an atomic pointer.
// Threads that make their first call at once may each make the (same)
// choice; none sees a torn pointer.
extern "C" exp2f_array_fn exp2f_array_variant(void) {
    exp2f_array_fn f = chosen.load(std::memory_order_relaxed);
    if (!f) {
        exp2f_cpu::init();
        f = EXP2F_FIRST_FIT(EXP2F_BATCH_POLICY);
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

extern "C" EXP2F_API void exp2f_array(float* y, const float* x, size_t n) { exp2f_array_variant()(y, x, n); }
