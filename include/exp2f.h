/*
 * exp2f.h - the base-2 exponential in IEEE 754 binary32.
 *
 *   float exp2f(float x);                                   returns 2^x
 *   void exp2f_array(float *y, const float *x, size_t n);   y[i] = exp2f(x[i])
 *
 * The same bits for every argument on every target: the result is fixed by
 * the algorithm in src/s_exp2f.cpp, not by the host's libm or FPU.  Link
 * with libexp2f (CMake: exp2f::exp2f) and this definition replaces the
 * platform's.  Usable from C99 and C++; the declaration matches the one in
 * <math.h> / <cmath>, which this header includes first, so both may be
 * included in either order.
 *
 * Compilers treat exp2f as a built-in and may fold a call with a constant
 * argument at compile time, bypassing this library.  The CMake target and
 * exp2f.pc pass -fno-builtin-exp2f to their consumers; other builds should
 * do the same.  Link with -lexp2f before -lm, or the platform's exp2f wins.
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

/* 2^x, rounded to binary32.  Every argument is valid: NaN gives a NaN,
 * +inf gives +inf, -inf gives +0, x >= 128 overflows to +inf, x <= -150
 * underflows to +0, |x| <= 2^-25 gives exactly 1.  No errno is set; the
 * IEEE exceptions raised are those of the routine's own arithmetic. */
EXP2F_API float exp2f(float x) EXP2F_NOTHROW;

/* y[i] = exp2f(x[i]) for i = 0 .. n-1, the same bits as exp2f for every
 * argument, vectorised where the processor allows (on x86-64 SSE2, or AVX2
 * when the processor has it, chosen once at the first call).  Any n, 0
 * included; y and x need no particular alignment; y == x (in place) is
 * allowed, other overlaps are not.  IEEE exceptions are out of scope: the
 * exception flags it leaves are unspecified, and it may raise flags that
 * exp2f of the same arguments would not; only the values are defined. */
EXP2F_API void exp2f_array(float *y, const float *x, size_t n);

#ifdef __cplusplus
}
#endif

#endif /* EXP2F_H */
