// exp2f_array.h - the library's internal entries of the batch routine, one
// per instruction set, each of them callable on its own (the tests force
// every variant the processor can run).  Not part of the public API: the
// shared library exports only exp2f and exp2f_array.
#pragma once

#include <stddef.h>

extern "C" {

// y[i] = exp2f(x[i]) one call at a time; every target.
void exp2f_array_portable(float* y, const float* x, size_t n);

#if EXP2F_X86_KERNELS
// Four lanes per step with SSE2 (every x86-64 processor).
void exp2f_array_sse2(float* y, const float* x, size_t n);
// Eight lanes per step with AVX2; only on a processor that has it.
void exp2f_array_avx2(float* y, const float* x, size_t n);
#endif

// The variant that exp2f_array calls on this processor.
using exp2f_array_fn = void (*)(float*, const float*, size_t);
exp2f_array_fn exp2f_array_variant(void);

}  // extern "C"
