/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// exp2f_variants.h - the one list of the library's sources and of the
// evaluations they hold: one row per source file and architecture.
// Everything that needs to know which variants exist reads this list: the
// build (sources and each file's instruction-set options,
// cmake/exp2f_variants.cmake), the declarations (exp2f_dispatch.h), the
// tests and the benchmark, the static archive's localization, the
// consumer's own-names program and the checks of the machine code.  The
// choice between the variants at run time is not made here: that is the
// policy of exp2f_dispatch.h, written by hand with its reasons.
//
// Row syntax, kept simple so that CMake (file(STRINGS) with a regular
// expression) and other build scripts read it as data, and C and C++ read
// it through the macros, which the includer defines (this file has no
// include guard):
//
//   EXP2F_VARIANT(name, kind, arch, "file", "options", lanes, fuses)
//
//   name     the variant's name; its entry is exp2f_NAME
//   kind     scalar (an evaluation of exp2f: float exp2f_NAME(float)),
//            batch (a kernel of exp2f_array: void exp2f_NAME(float* y,
//            const float* x, size_t n)), lanes (the exact steps for chosen
//            lanes: void exp2f_NAME(float* y, const float* x, unsigned
//            lanes)), or core (no evaluation: its file alone)
//   arch     the targets it is compiled for: any; x86_64 (x86-64 with GCC
//            or Clang, not x32); aarch64 (AArch64 with GCC or Clang);
//            wasm32_simd128 (WebAssembly with SIMD128: the second module of
//            js/, exp2f-simd.wasm, never the library itself)
//   file     its source, relative to src/
//   options  the GCC/Clang options its file is compiled with, after the
//            library's own and the consumer's, separated by spaces
//   lanes    the binary32 arguments one step of it computes (1 for scalar,
//            0 for core)
//   fuses    1 if its arithmetic may use fused multiply-add, 0 if not;
//            every function of a file that fuses has the variant's name
//            (without exp2f_array_) in its own or its namespace's name,
//            which is how the checks of the machine code allow its fused
//            operations and no others
//
// One row per line, each row on a line of its own starting with
// EXP2F_VARIANT(, no comma or parenthesis inside a field.  A build compiles
// the files of the rows whose arch is any or its own target's, each once;
// a file may have one row per architecture, with that architecture's
// options.  Only the rows tell a build what to compile; exp2f_config.h
// derives the rest (EXP2F_X86_KERNELS, EXP2F_NEON_KERNELS) from the
// compiler's predefined macros.  Beside a row's options every file gets
// the library's own (CMakeLists.txt, exp2f_objects): C++20, the
// definition EXP2F_BUILDING_LIBRARY, include/ and src/ on the include path,
// hidden visibility, -ffp-contract=off -fno-fast-math
// -fno-unsafe-math-optimizations -ftrapping-math -fno-builtin -fno-lto
// -fno-exceptions -fno-rtti (on WebAssembly without the two that ask for
// exception flags).  A list of test-only rows (tests/) may use the same
// syntax in a file of its own, with kinds and architectures of its own.
//
//   EXP2F_INTERNAL(name)
//
// The library's other names of external linkage (its entries are the
// rows'), which the static archive makes local or prefixes and the
// own-names program defines.  One per line, as the rows.
//
// Adding a kernel: a row here, its file, its row in the policy of
// exp2f_dispatch.h (CONTRIBUTING.md).
//
// clang-format off
#ifndef EXP2F_INTERNAL
#define EXP2F_INTERNAL(name)
#endif
#ifndef EXP2F_VARIANT
#define EXP2F_VARIANT(name, kind, arch, file, options, lanes, fuses)
#endif
// The exact steps, exp2f's own bits on every target (the integer
// evaluation where EXP2F_INTEGER_EVAL).
EXP2F_VARIANT(exact, scalar, any, "s_exp2f.cpp", "", 1, 0)
// exp2f and exp2f_array: the policy's choice.
EXP2F_VARIANT(dispatch, core, any, "exp2f_dispatch.cpp", "", 0, 0)
// The fast evaluation with FMA, where EXP2F_HAS_FAST (elsewhere its file
// compiles to nothing); special values and undecided roundings by way of
// exp2f_exact.
EXP2F_VARIANT(fast, scalar, x86_64, "scalar/fast_fma.cpp", "-mfma", 1, 1)
EXP2F_VARIANT(fast, scalar, aarch64, "scalar/fast_fma.cpp", "", 1, 1)
// The same with its reduction formed by AVX-512 instructions, where
// EXP2F_HAS_FAST_AVX512: the same bits.
EXP2F_VARIANT(fast_avx512, scalar, x86_64, "scalar/fast_avx512.cpp", "-mno-avx512f -mno-fma4 -mavx512f -mavx512dq -mfma -mno-avx512vl -mno-avx512bw -mno-avx512cd", 1, 1)
// Four lanes per step with SSE2 (every x86-64 processor), the exact steps.
EXP2F_VARIANT(array_sse2, batch, x86_64, "batch/sse2.cpp", "-msse2 -mno-fma -mno-fma4 -mno-avx512f", 4, 0)
// Sixteen lanes per step with AVX2, the exact steps.
EXP2F_VARIANT(array_avx2, batch, x86_64, "batch/avx2.cpp", "-mavx2 -mno-fma -mno-fma4 -mno-avx512f", 16, 0)
// Sixteen lanes per step with AVX2 and FMA: a fast evaluation and a
// rounding test, the exact lanes for the lanes it flags; the steps with
// special arguments or results below 2^-126 by exp2f_array_avx2.
EXP2F_VARIANT(array_avx2_fma, batch, x86_64, "batch/avx2_fma.cpp", "-mno-avx512f -mno-fma4 -mavx2 -mfma", 16, 1)
// Sixteen lanes per step with AVX-512F and FMA: a fast evaluation and a
// rounding test, the exact lanes for the lanes it flags.
EXP2F_VARIANT(array_avx512, batch, x86_64, "batch/avx512.cpp", "-mno-avx512f -mno-fma4 -mavx512f -mfma -mno-avx512vl -mno-avx512dq -mno-avx512bw -mno-avx512cd", 16, 1)
// y[i] = exp2f's main path for x[i], for each bit i set in lanes (i < 32),
// by the exact steps, compiled without FMA; for arguments of the main path
// and |x| <= 2^-25.
EXP2F_VARIANT(array_exact_lanes, lanes, x86_64, "batch/exact_lanes.cpp", "-msse2 -mno-fma -mno-fma4 -mno-avx512f", 1, 0)
// Eight lanes per step with AArch64 Advanced SIMD: a fast evaluation with
// FMA and a rounding test, exp2f_local for the lanes it flags.
EXP2F_VARIANT(array_neon, batch, aarch64, "batch/neon.cpp", "", 8, 1)
// Four lanes per step with WebAssembly SIMD128, the exact steps.
EXP2F_VARIANT(array_simd128, batch, wasm32_simd128, "batch/simd128.cpp", "-msimd128", 4, 0)
// exp2f under the library's own name (exp2f_dispatch.h says why).
EXP2F_INTERNAL(exp2f_local)
// The fast evaluation's part for results below 2^-126.
EXP2F_INTERNAL(exp2f_fast_small)
// The resolver of the indirect function exp2f (EXP2F_FAST_ENTRY 1).
EXP2F_INTERNAL(exp2f_resolve)
// The batch routine's loop over exp2f_local (batch/portable.h).
EXP2F_INTERNAL(exp2f_array_portable)
// The kernel exp2f_array calls on this processor.
EXP2F_INTERNAL(exp2f_array_variant)
#undef EXP2F_VARIANT
#undef EXP2F_INTERNAL
// clang-format on
