// exp2f_cpu.h - what each fast scalar variant needs of an x86-64 processor,
// in one place: the resolver (s_exp2f.cpp), the benchmark and the tests ask
// these, after __builtin_cpu_init.  __builtin_cpu_supports reports a
// feature only where the operating system also saves its register state
// (AVX for FMA; the opmask and ZMM state for AVX-512).
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The fast evaluation (s_exp2f_fma.cpp).
__attribute__((always_inline)) static inline bool exp2f_cpu_runs_fast() { return __builtin_cpu_supports("fma"); }
// Its AVX-512 build (s_exp2f_avx512.cpp).
__attribute__((always_inline)) static inline bool exp2f_cpu_runs_fast_avx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}
#endif
