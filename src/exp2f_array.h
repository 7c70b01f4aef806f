// exp2f_array.h - the library's internal entries of the batch routine, one
// per instruction set, each of them callable on its own (the tests force
// every variant the processor can run).  Not part of the public API: the
// shared library exports only exp2f and exp2f_array.
#pragma once

#include <stddef.h>

#include "exp2f.h"

// Hidden: bound within the library (or the program that links it
// statically), never through the dynamic symbol table.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32) && !defined(__CYGWIN__)
#define EXP2F_LOCAL __attribute__((visibility("hidden")))
#else
#define EXP2F_LOCAL
#endif

extern "C" {

// This library's exp2f under a name of its own, which every call inside the
// library uses.  Calls of exp2f from inside the library could reach another
// definition: through the PLT a shared library's exp2f may be interposed by
// one loaded earlier (the C library's, in a program linked with -lm), and a
// static link takes exp2f from whichever archive supplies it first.  A
// reference to exp2f_local also makes a static link take this library's
// exp2f (s_exp2f.cpp defines both) wherever it takes exp2f_array.
EXP2F_LOCAL float exp2f_local(float x) EXP2F_NOTHROW;

// y[i] = exp2f(x[i]) one call at a time; every target.
EXP2F_LOCAL void exp2f_array_portable(float* y, const float* x, size_t n);

#if EXP2F_X86_KERNELS
// Four lanes per step with SSE2 (every x86-64 processor).
EXP2F_LOCAL void exp2f_array_sse2(float* y, const float* x, size_t n);
// Eight lanes per step with AVX2; only on a processor that has it.
EXP2F_LOCAL void exp2f_array_avx2(float* y, const float* x, size_t n);
// Sixteen lanes per step with AVX-512F and FMA: a fast evaluation and a
// rounding test, the exact steps for the lanes it flags; only where the
// processor and the operating system support AVX-512 (exp2f_array_variant).
EXP2F_LOCAL void exp2f_array_avx512(float* y, const float* x, size_t n);
// y[i] = exp2f's main path for x[i], for each bit i set in lanes (i < 32),
// by the exact steps, compiled without FMA; for arguments of the main path
// and |x| <= 2^-25.
EXP2F_LOCAL void exp2f_array_exact_lanes(float* y, const float* x, unsigned lanes);
// Whether the processor and the operating system support AVX-512F
// (CPUID, and the opmask and ZMM state enabled in XCR0).
EXP2F_LOCAL bool exp2f_array_have_avx512(void);
#endif

#if EXP2F_NEON_KERNELS
// Eight lanes per step with AArch64 Advanced SIMD: a fast evaluation with
// FMA and a rounding test, scalar exp2f for the lanes it flags.
EXP2F_LOCAL void exp2f_array_neon(float* y, const float* x, size_t n);
#endif

// The variant that exp2f_array calls on this processor.
using exp2f_array_fn = void (*)(float*, const float*, size_t);
EXP2F_LOCAL exp2f_array_fn exp2f_array_variant(void);

}  // extern "C"
