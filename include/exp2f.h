/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/*
 * exp2f.h - the base-2 exponential in IEEE 754 binary32.
 *
 *   float exp2f(float x);                                   returns 2^x
 *   void exp2f_array(float *y, const float *x, size_t n);   y[i] = exp2f(x[i])
 *
 * The same bits for every argument on every target: the result is fixed by
 * the algorithm in src/s_exp2f.cpp, not by the host's libm or FPU (which
 * evaluation and which batch kernel run where: src/exp2f_dispatch.h).  Link
 * with libexp2f (CMake: exp2f::exp2f) and this definition replaces the
 * platform's.  Usable from C99 and C++; the declaration matches the one in
 * <math.h> / <cmath>, which this header includes first, so both may be
 * included in either order.
 *
 * Compilers treat exp2f as a built-in and may fold a call with a constant
 * argument at compile time, bypassing this library.  The CMake target and
 * exp2f.pc pass -fno-builtin-exp2f to their consumers; other builds should
 * do the same.  Link with -lexp2f before -lm, or the platform's exp2f wins
 * for the program's own calls (exp2f_array always uses this library's).
 */
#ifndef EXP2F_H
#define EXP2F_H

/* <cmath> where the C++ library has one; a freestanding C++ toolchain
 * (bare-metal, with a C library but no C++ library) falls back on the C
 * library's <math.h>, and builds with neither get this declaration alone. */
#if defined(__cplusplus) && (!defined(__has_include) || __has_include(<cmath>))
#include <cmath>
#elif !defined(__has_include) || __has_include(<math.h>)
#include <math.h>
#endif
#include <stddef.h> /* size_t, in C and C++ alike */

/* Symbol visibility: the shared library is built with hidden visibility by
 * default and exports exactly what is marked EXP2F_API.  A Windows DLL
 * exports what its objects mark dllexport (EXP2F_BUILDING_DLL, set for the
 * DLL's build alone); programs need no mark to call it, nor to link the
 * static library. */
#if defined(_WIN32)
#if defined(EXP2F_BUILDING_DLL)
#define EXP2F_API __declspec(dllexport)
#else
#define EXP2F_API
#endif
#elif defined(EXP2F_BUILDING_LIBRARY) && (defined(__GNUC__) || defined(__clang__))
#define EXP2F_API __attribute__((visibility("default")))
#else
#define EXP2F_API
#endif

/* glibc declares its math functions with __THROW (noexcept in C++, the
 * nothrow attribute in C); a redeclaration must promise the same, so this
 * one uses the same macro.  Other C libraries (newlib, musl) promise nothing. */
#if defined(__THROW)
#define EXP2F_NOTHROW __THROW
#else
#define EXP2F_NOTHROW
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The declarations repeat those of <math.h> on purpose (the same function,
 * this library's definition); -Wredundant-decls would say so. */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wredundant-decls"
#endif

/* 2^x, rounded to binary32.  Every argument is valid: NaN gives a NaN,
 * +inf gives +inf, -inf gives +0, x >= 128 overflows to +inf, x <= -150
 * underflows to +0, |x| <= 2^-25 gives exactly 1.
 *
 * errno is never set, whatever math_errhandling says (glibc's says
 * MATH_ERRNO): a program that relies on errno for exp2f's range errors
 * must not use this library.  The IEEE exceptions raised are those of the
 * routine's own arithmetic.
 *
 * Rounding modes: in round-to-nearest (the default) the result is the
 * library's fixed bits.  The routine does not change the mode.  Where it
 * evaluates in hardware floating point (x86-64, AArch64, ARM with an FPU)
 * each operation rounds in the caller's mode (but the reduction on x86-64
 * processors with AVX-512, which rounds to nearest in every mode), so in
 * the other modes a result may be the neighbour of the fixed one, and
 * overflow gives FLT_MAX when rounding downward or toward zero.  Where it evaluates in
 * integer arithmetic (targets without binary64 hardware) the main path
 * ignores the mode, and software floating point always rounds to nearest:
 * without an FPU (armel, Cortex-M0/M3, RV32IMAC) every result is the fixed
 * one.  With a single-precision FPU (Cortex-M4F/M33, RV32 with F) the
 * reduction and the special cases run on it, in the caller's mode, and a
 * result may again be the neighbour of the fixed one (one unit in the
 * last place at most, for about one argument in fifty of those that
 * differ with a binary64 FPU).
 *
 * Flush-to-zero and denormals-are-zero: in round-to-nearest, whatever
 * these settings (x86 MXCSR.FTZ and DAZ, as a -ffast-math program's
 * start-up code sets them; AArch64 FPCR.FZ), exp2f gives the library's
 * fixed bits, the same as exp2f_array, subnormal results included: they
 * are rounded by operations on normal binary64 values, which no flush
 * setting changes.  A subnormal argument that such a setting reads as
 * zero gives 1, which is also its fixed result.  Only the exceptions
 * raised may differ from those of the default environment. */
EXP2F_API float exp2f(float x) EXP2F_NOTHROW;

/* y[i] = exp2f(x[i]) for i = 0 .. n-1: the round-to-nearest bits of exp2f
 * for every argument, special values included, whatever the caller's
 * rounding mode and flush-to-zero or denormals-are-zero settings, with
 * every variant (on x86-64 AVX-512F with FMA, else AVX2, else SSE2: the
 * widest that the processor and the operating system support, chosen once
 * at the first call; elsewhere a loop over this library's exp2f).  On
 * x86 (SSE), AArch64, 32-bit ARM with an FPU, RISC-V with F, PowerPC and
 * s390x it computes in the default mode (round to nearest, no flushing,
 * exceptions masked) and restores the caller's control bits before it
 * returns; on the targets without an FPU the arithmetic has no mode.  (On
 * other processors with floating-point hardware it runs in the caller's
 * mode, as exp2f does.)
 *
 * Any n, 0 included.  y and x point to arrays of float, each aligned as
 * float is (4 bytes; no wider alignment is needed): a float pointer with
 * another offset is undefined in C and C++, and faults where loads must be
 * aligned (a HardFault on Cortex-M0 and M4F).  y == x (in place) is
 * allowed; any other overlap of the two arrays (y = x + 1, for one) is
 * not, and gives wrong results without a word.  IEEE exceptions are out of
 * scope: flags the caller had raised stay raised, but which others it
 * raises is unspecified (it may raise flags that exp2f of the same
 * arguments would not); only the values are defined.  No errno is set. */
EXP2F_API void exp2f_array(float* y, const float* x, size_t n);

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#ifdef __cplusplus
}
#endif

#endif /* EXP2F_H */
