/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// exp2f_dispatch.h - which evaluation exp2f runs and which kernel
// exp2f_array runs: every variant's entry, the one probe of the processor
// and the one policy table for each routine.  The tests, the benchmark and
// the tools ask these, never the processor directly.  Not part of the
// public API: the shared library exports only exp2f and exp2f_array.
//
// exp2f (include/exp2f.h), by EXP2F_FAST_ENTRY (exp2f_config.h):
//   0  exp2f_exact, the exact steps (s_exp2f.cpp), which is exp2f there:
//      on ELF, exp2f and exp2f_local are second names of it
//      (EXP2F_SECOND_NAMES_OF); elsewhere they are functions there that
//      call it;
//   1  the first row of EXP2F_SCALAR_POLICY below that the processor
//      fits, bound once per process by exp2f_resolve (exp2f_dispatch.cpp):
//      exp2f_fast_avx512 (scalar/fast_avx512.cpp), exp2f_fast
//      (scalar/fast_fma.cpp) or exp2f_exact;
//   2  exp2f_fast (scalar/fast_fma.cpp), which is exp2f there.
// The fast evaluations fall back on exp2f_exact for the special cases and
// for the roundings their test leaves undecided (scalar/fast_steps.h).
//
// exp2f_array (exp2f_dispatch.cpp): with EXP2F_X86_KERNELS, the first row
// of EXP2F_BATCH_POLICY below that the processor fits, chosen at the first
// call; with EXP2F_NEON_KERNELS (AArch64) exp2f_array_neon (batch/neon.cpp);
// elsewhere exp2f_array_portable (batch/portable.h), a loop over
// exp2f_local.  The AVX-512 kernel recomputes the lanes its rounding test
// flags with exp2f_array_exact_lanes (batch/exact_lanes.cpp), and so does
// the AVX2 kernel with FMA (batch/avx2_fma.cpp); the NEON kernel
// recomputes its flagged lanes with exp2f_local.
//
// Adding a variant: its row in exp2f_variants.h, its file, and its row in
// the policy below (the first row that fits wins, so the rows go from the
// most to the least demanding; CONTRIBUTING.md).
#pragma once

#include <stddef.h>

#include "exp2f.h"
#include "exp2f_config.h"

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
// exp2f (the object that defines both) wherever it takes exp2f_array.
EXP2F_LOCAL float exp2f_local(float x) EXP2F_NOTHROW;

// Every variant's entry, from its row in exp2f_variants.h (where each is
// described): the scalar evaluations, each exp2f for every argument; the
// batch kernels, y[i] = exp2f(x[i]), each callable on its own (the tests
// run every kernel the processor can); and the exact steps for the lanes
// that a kernel's rounding test flags.  Declared on every target; each is
// defined where its row's file is compiled.
#define EXP2F_DECLARE_core(f)
#define EXP2F_DECLARE_scalar(f) EXP2F_LOCAL float f(float x) EXP2F_NOTHROW;
#define EXP2F_DECLARE_batch(f) EXP2F_LOCAL void f(float* y, const float* x, size_t n);
#define EXP2F_DECLARE_lanes(f) EXP2F_LOCAL void f(float* y, const float* x, unsigned lanes);
#define EXP2F_VARIANT(name, kind, arch, file, options, lanes, fuses) EXP2F_DECLARE_##kind(exp2f_##name)
#include "exp2f_variants.h"
// The fast evaluation's part for -150 < x < -126 (results below 2^-126),
// for both of its builds.
EXP2F_LOCAL float exp2f_fast_small(float x) EXP2F_NOTHROW;
// One call of exp2f_local at a time; every target.
EXP2F_LOCAL void exp2f_array_portable(float* y, const float* x, size_t n);

// The kernel that exp2f_array calls on this processor.
using exp2f_array_fn = void (*)(float*, const float*, size_t);
EXP2F_LOCAL exp2f_array_fn exp2f_array_variant(void);

}  // extern "C"

// exp2f_local (the library's own calls) and the exported exp2f as second
// names of fn, the evaluation that is exp2f in this build (ELF, GCC and
// Clang; in fn's own file, as an alias must be).
#define EXP2F_SECOND_NAMES_OF(fn)                                                    \
    extern "C" float exp2f_local(float x) EXP2F_NOTHROW __attribute__((alias(#fn))); \
    extern "C" EXP2F_API float exp2f(float x) EXP2F_NOTHROW __attribute__((alias(#fn)))

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The probe: what the processor and the operating system provide, after
// exp2f_cpu::init().  __builtin_cpu_supports reports a feature only where
// the operating system also saves its register state (the AVX state for
// AVX2 and FMA; the opmask and ZMM state too for AVX-512).  Inlined
// everywhere, so that the resolver, which runs before the program's
// constructors, needs nothing set up later.
namespace exp2f_cpu {
#define EXP2F_CPU_PROBE __attribute__((always_inline)) static inline bool
__attribute__((always_inline)) static inline void init() { __builtin_cpu_init(); }
EXP2F_CPU_PROBE any() { return true; }
EXP2F_CPU_PROBE amd() { return __builtin_cpu_is("amd"); }
EXP2F_CPU_PROBE fma() { return __builtin_cpu_supports("fma"); }
EXP2F_CPU_PROBE avx2() { return __builtin_cpu_supports("avx2"); }
EXP2F_CPU_PROBE avx512f() { return __builtin_cpu_supports("avx512f"); }
EXP2F_CPU_PROBE avx512dq() { return __builtin_cpu_supports("avx512dq"); }
#undef EXP2F_CPU_PROBE
}  // namespace exp2f_cpu

// The policy tables: ROW(variant, needs, vendors), first fit wins.  needs
// and vendors are expressions of the probe; a reason stands beside each
// row whose vendors are not any().
//
// exp2f (EXP2F_FAST_ENTRY 1).  The AVX-512 build on AMD processors alone:
// it was measured faster there (docs/performance.md), and on some Intel
// cores writing 512-bit registers lowers the clock of everything around
// the call, a cost that one scalar call among other work cannot repay.
#define EXP2F_SCALAR_POLICY(ROW)                                                            \
    ROW(exp2f_fast_avx512, exp2f_cpu::avx512f() && exp2f_cpu::avx512dq(), exp2f_cpu::amd()) \
    ROW(exp2f_fast, exp2f_cpu::fma(), exp2f_cpu::any())                                     \
    ROW(exp2f_exact, exp2f_cpu::any(), exp2f_cpu::any())

// exp2f_array (EXP2F_X86_KERNELS).  The AVX-512 kernel on any vendor: a
// call works through a whole array in 512-bit registers, so a lowered
// clock applies to work that is all this kernel's, which it finishes in
// fewer steps than the AVX2 one (docs/performance.md).  The AVX2 kernel
// with FMA before the exact AVX2 one: the same bits, faster on normal
// results, and the exact one for its other steps.
#define EXP2F_BATCH_POLICY(ROW)                                                         \
    ROW(exp2f_array_avx512, exp2f_cpu::avx512f() && exp2f_cpu::fma(), exp2f_cpu::any()) \
    ROW(exp2f_array_avx2_fma, exp2f_cpu::avx2() && exp2f_cpu::fma(), exp2f_cpu::any())  \
    ROW(exp2f_array_avx2, exp2f_cpu::avx2(), exp2f_cpu::any())                          \
    ROW(exp2f_array_sse2, exp2f_cpu::any(), exp2f_cpu::any())

// The variant of the first row of a policy that fits the processor (after
// exp2f_cpu::init()); the last row of each needs nothing.
#define EXP2F_FIT_ROW(variant, needs, vendors) (vendors) && (needs) ? (variant):
#define EXP2F_FIRST_FIT(POLICY) (POLICY(EXP2F_FIT_ROW) nullptr)

// runs_<variant>(): whether the processor can run the variant, by its row's
// needs alone (the tests and the benchmark run every variant they can).
namespace exp2f_cpu {
#define EXP2F_RUNS(variant, needs, vendors) \
    __attribute__((always_inline)) static inline bool runs_##variant() { return needs; }
EXP2F_SCALAR_POLICY(EXP2F_RUNS)
EXP2F_BATCH_POLICY(EXP2F_RUNS)
#undef EXP2F_RUNS
}  // namespace exp2f_cpu
#endif

// runs(kernel): the same for any batch kernel by its entry, true for one
// that no policy row names (every processor of its architecture runs it).
// After exp2f_cpu::init() where there is a probe.
namespace exp2f_cpu {
inline bool runs([[maybe_unused]] exp2f_array_fn kernel) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && EXP2F_X86_KERNELS
#define EXP2F_RUNS_ROW(variant, needs, vendors) \
    if (kernel == (variant)) return (needs);
    EXP2F_BATCH_POLICY(EXP2F_RUNS_ROW)
#undef EXP2F_RUNS_ROW
#endif
    return true;
}
}  // namespace exp2f_cpu
