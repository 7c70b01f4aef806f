/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// exp2f_config.h - every choice the library's build makes, each made once,
// here, in the order in which the later ones depend on the earlier ones.
// Every source file of the library includes this header first (through
// exp2f_dispatch.h or common/core.h).  A build may set any of these macros
// on the command line (-DNAME=0 or 1); the tests build every combination
// that a target can pick on the host.
#pragma once

// A header of the C library first, so that its macros (__GLIBC__) are
// defined for the choices below.
#include <stdint.h>

// 1. Whether binary64 arithmetic is in hardware, and so which evaluation
//    carries out the main path (EXP2F_INTEGER_EVAL).
//    The exact steps (s_exp2f.cpp) are mostly binary64 operations (seven
//    multiplications, four additions and two conversions); where the
//    hardware has none, each is a call of a general software routine,
//    whether or not binary32 is in hardware.  There the integer evaluation
//    (integer/fixed_point.h) gives the same bits in a fraction of the
//    instructions.  On ARM, bit 3 of __ARM_FP says double precision (an FPU
//    with single precision only, such as the Cortex-M4F's FPv4-SP or the
//    Cortex-M33's FPv5-SP, sets bit 2 alone; -mfloat-abi=soft defines
//    __SOFTFP__ and no __ARM_FP); on RISC-V, __riscv_flen is 64 with the D
//    extension, 32 with F alone, undefined with neither.  CMake's
//    EXP2F_FORCE_INTEGER=ON builds the integer evaluation anywhere.
#ifndef EXP2F_INTEGER_EVAL
#if defined(__arm__) && (defined(__SOFTFP__) || !defined(__ARM_FP) || !(__ARM_FP & 8))
#define EXP2F_INTEGER_EVAL 1
#elif defined(__riscv) && (!defined(__riscv_flen) || __riscv_flen < 64)
#define EXP2F_INTEGER_EVAL 1
#else
#define EXP2F_INTEGER_EVAL 0
#endif
#endif

// 2. Which evaluation is exp2f (EXP2F_FAST_ENTRY); exp2f_dispatch.h says
//    where each one gives exp2f its names.
//      0  the exact steps alone (every target but the two below, and any
//         build with the integer evaluation);
//      1  chosen once per process by a GNU indirect function, by the scalar
//         policy of exp2f_dispatch.h (x86-64 ELF with glibc, whose dynamic
//         linker and static start-up code run the resolver);
//      2  the fast evaluation (AArch64 ELF, where FMA is part of the base
//         architecture).
//    A build may set 0 to keep the exact steps anywhere.
#ifndef EXP2F_FAST_ENTRY
#if EXP2F_INTEGER_EVAL
#define EXP2F_FAST_ENTRY 0
#elif defined(__x86_64__) && defined(__ELF__) && defined(__GLIBC__) && (defined(__GNUC__) || defined(__clang__))
#define EXP2F_FAST_ENTRY 1
#elif defined(__aarch64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define EXP2F_FAST_ENTRY 2
#else
#define EXP2F_FAST_ENTRY 0
#endif
#endif

// Test-only: EXP2F_FAST_ENTRY 3 is no build of the library.  The tests set
// it to build every scalar evaluation and let none of the library's files
// name exp2f, so that tests/exp2f_fast_avx512_as_exp2f.cpp makes the
// AVX-512 build of the fast evaluation exp2f on any x86-64 host.

// 3. Which scalar evaluations are built, from the choice above: the fast
//    evaluation with FMA (scalar/fast_fma.cpp) wherever it can be exp2f,
//    and its AVX-512 build (scalar/fast_avx512.cpp) where the resolver may
//    pick it.  Their files compile to nothing elsewhere.
#if EXP2F_FAST_ENTRY == 1 || EXP2F_FAST_ENTRY == 2 || (EXP2F_FAST_ENTRY == 3 && defined(__x86_64__))
#define EXP2F_HAS_FAST 1
#else
#define EXP2F_HAS_FAST 0
#endif
#if defined(__x86_64__) && (EXP2F_FAST_ENTRY == 1 || EXP2F_FAST_ENTRY == 3)
#define EXP2F_HAS_FAST_AVX512 1
#else
#define EXP2F_HAS_FAST_AVX512 0
#endif

// 4. Which rows of exp2f_variants.h the build compiles beside those of
//    arch any: the x86_64 ones (EXP2F_X86_KERNELS: batch/sse2.cpp,
//    batch/avx2.cpp, batch/avx2_fma.cpp, batch/avx512.cpp and the exact
//    lanes, batch/exact_lanes.cpp, with the scalar fast evaluations) on
//    x86-64 with GCC or Clang, or the aarch64 ones (EXP2F_NEON_KERNELS:
//    the NEON kernel, batch/neon.cpp, which is exp2f_array there, every
//    AArch64 processor having Advanced SIMD and FMA) on little-endian
//    AArch64 with GCC or Clang, as cmake/exp2f_variants.cmake chooses them; elsewhere only the
//    portable loop (batch/portable.h) exists.  The WebAssembly SIMD128
//    kernel (batch/simd128.cpp) is a module of its own (js/CMakeLists.txt).
//    A build of some of the files alone (the tests') sets 0.
#ifndef EXP2F_X86_KERNELS
#if defined(__x86_64__) && !defined(__ILP32__) && (defined(__GNUC__) || defined(__clang__))
#define EXP2F_X86_KERNELS 1
#else
#define EXP2F_X86_KERNELS 0
#endif
#endif
#ifndef EXP2F_NEON_KERNELS
#if defined(__aarch64__) && defined(__AARCH64EL__) && (defined(__GNUC__) || defined(__clang__))
#define EXP2F_NEON_KERNELS 1
#else
#define EXP2F_NEON_KERNELS 0
#endif
#endif
//    EXP2F_ON_arch(...): its arguments where this build has the rows of
//    arch, nothing elsewhere, for the lists that derive from the rows.
#define EXP2F_ON_any(...) __VA_ARGS__
#if EXP2F_X86_KERNELS
#define EXP2F_ON_x86_64(...) __VA_ARGS__
#else
#define EXP2F_ON_x86_64(...)
#endif
#if EXP2F_NEON_KERNELS
#define EXP2F_ON_aarch64(...) __VA_ARGS__
#else
#define EXP2F_ON_aarch64(...)
#endif
#define EXP2F_ON_wasm32_simd128(...)

// 5. The integer evaluation's products (EXP2F_NARROW_MULTIPLY).  ARMv6-M
//    (Cortex-M0/M0+/M1) and ARMv8-M Baseline have only a 32 x 32 -> 32-bit
//    multiply, and the compiler would call its general 64 x 64-bit routine;
//    there the products of 16-bit halves are cheaper.
#ifndef EXP2F_NARROW_MULTIPLY
#if defined(__ARM_ARCH_6M__) || defined(__ARM_ARCH_8M_BASE__)
#define EXP2F_NARROW_MULTIPLY 1
#else
#define EXP2F_NARROW_MULTIPLY 0
#endif
#endif

// 6. The integer evaluation's reduction (EXP2F_BINARY32_REDUCTION): in
//    binary32 arithmetic where binary32 is in hardware (and binary64 is
//    not, or the integer evaluation would not be built), three binary32
//    operations, a product by 2^35 and a conversion, against the unpacking
//    and variable shifts of the reduction on the fields of x.
#ifndef EXP2F_BINARY32_REDUCTION
#if (defined(__arm__) && defined(__ARM_FP) && (__ARM_FP & 4) && !defined(__SOFTFP__)) || \
    (defined(__riscv) && defined(__riscv_flen) && __riscv_flen >= 32)
#define EXP2F_BINARY32_REDUCTION 1
#else
#define EXP2F_BINARY32_REDUCTION 0
#endif
#endif
