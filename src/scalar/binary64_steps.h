// s_exp2f_variants.h - the scalar routine's evaluations of the main path and
// how one of them becomes exp2f: the exact steps (s_exp2f.cpp, the
// reference, compiled without any fused operation) and the fast evaluation
// with fused multiply-adds and a rounding test (s_exp2f_fma.cpp), which
// falls back on the exact steps wherever the test cannot decide.
//
// EXP2F_FAST_ENTRY says which is exp2f:
//   0  the exact steps alone (every target but the two below, and any build
//      with the integer evaluation);
//   1  chosen once per process by a GNU indirect function (x86-64 ELF with
//      glibc): the fast evaluation with its reduction formed by AVX-512
//      instructions (s_exp2f_avx512.cpp) on AMD processors with AVX-512F
//      and AVX-512DQ, the fast evaluation where it has FMA, the exact steps
//      elsewhere; the resolver runs while the program's relocations are
//      processed, before any constructor, in dynamic, static and
//      static-pie programs alike;
//   2  the fast evaluation (AArch64 ELF, where FMA is part of the base
//      architecture);
//   3  the AVX-512 build of the fast evaluation (x86-64: the tests' build
//      of that variant as exp2f).
// A build may set it to 0 (-DEXP2F_FAST_ENTRY=0) to keep the exact steps.
#pragma once

#include <stdint.h>

#include "exp2f.h"
#include "exp2f_dispatch.h"
#include "common/core.h"

#ifndef EXP2F_FAST_ENTRY
#if defined(EXP2F_INTEGER_EVAL) && EXP2F_INTEGER_EVAL
#define EXP2F_FAST_ENTRY 0
#elif defined(__x86_64__) && defined(__ELF__) && defined(__GLIBC__) && (defined(__GNUC__) || defined(__clang__))
#define EXP2F_FAST_ENTRY 1
#elif defined(__aarch64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define EXP2F_FAST_ENTRY 2
#else
#define EXP2F_FAST_ENTRY 0
#endif
#endif

extern "C" {
// exp2f by the exact steps: every argument, special values included.
EXP2F_LOCAL float exp2f_exact(float x) EXP2F_NOTHROW;
#if EXP2F_FAST_ENTRY == 1 || EXP2F_FAST_ENTRY == 2 || (EXP2F_FAST_ENTRY == 3 && defined(__x86_64__))
// exp2f by the fast evaluation (only on a processor with FMA); every
// argument, special values and undecided roundings by way of exp2f_exact.
EXP2F_LOCAL float exp2f_fast(float x) EXP2F_NOTHROW;
// Its part for -150 < x < -126 (results below 2^-126), for both builds.
EXP2F_LOCAL float exp2f_fast_small(float x) EXP2F_NOTHROW;
#endif
#if defined(__x86_64__) && (EXP2F_FAST_ENTRY == 1 || EXP2F_FAST_ENTRY == 3)
// The same with its reduction formed by AVX-512 instructions (only on a
// processor with AVX-512F and AVX-512DQ): the same bits.
EXP2F_LOCAL float exp2f_fast_avx512(float x) EXP2F_NOTHROW;
#endif
}

// exp2f_local (the library's own calls) and the exported exp2f as second
// names of fn, the evaluation that is exp2f in this build (ELF, GCC and
// Clang).
#define EXP2F_SECOND_NAMES_OF(fn)                                                   \
    extern "C" float exp2f_local(float x) EXP2F_NOTHROW __attribute__((alias(#fn))); \
    extern "C" EXP2F_API float exp2f(float x) EXP2F_NOTHROW __attribute__((alias(#fn)))

namespace {

// 2^-97: y + 2^-97 (binary64) rounds y to a multiple of 2^-149, see
// narrow_small().
constexpr double exp2f_subnormal_shift = 0x1p-97;

// s = exp2f_scaled_table[pattern(t) & 15] + (pattern(t) << 48) as binary64
// patterns: the table entry times 2^k (step 3 of the method).  On x86-64 the shift and the
// 64-bit addition are done in the vector register that holds t: the bits
// of that register above t's 32 leave the 64-bit lane in the shift by 48,
// so they need no clearing, and only the table index goes through an
// integer register, which saves the move of s back into a vector register.
inline double scaled_entry(float t) {
    const uint32_t tbits = __builtin_bit_cast(uint32_t, t);
#if defined(__x86_64__)
    typedef long long v2i __attribute__((vector_size(16)));
    typedef float v4f __attribute__((vector_size(16)));
    typedef double v2d __attribute__((vector_size(16)));
    const v4f tv = {t, 0.0f, 0.0f, 0.0f};
    const v2i shifted = __builtin_ia32_psllqi128(reinterpret_cast<v2i>(tv), 48);
    const v2i entry = {static_cast<long long>(exp2f_scaled_table[tbits & 15]), 0};
    return reinterpret_cast<v2d>(shifted + entry)[0];
#else
    return __builtin_bit_cast(double, exp2f_scaled_table[tbits & 15] + (static_cast<uint64_t>(tbits) << 48));
#endif
}

// The reduction that both evaluations share: s, the table entry times 2^k,
// and z = x - m/16 (exact, widened exactly), from t = x + exp2f_shift.
struct exp2f_reduced {
    double s, z;
};
inline exp2f_reduced reduce(float x) {
    const float t = x + exp2f_shift;
    return {scaled_entry(t), static_cast<double>(x - (t - exp2f_shift))};
}

// Steps 2 to 4 of the exact steps: y, whose rounding to binary32 is the
// result (the operations of exp2f_main_path in exp2f_core.hpp, with s
// formed by scaled_entry).  Used by s_exp2f.cpp, whose build allows no
// fused operation; the fast evaluation's file never calls it.
inline double exact_unrounded(float x) {
    const exp2f_reduced r = reduce(x);
    return exp2f_evaluate(r.s, r.z);
}

// The binary32 value whose pattern is the low 32 bits of d's.  Taken as
// a lane of a two-lane vector, so that where a binary32 value lives in the
// low bits of the register that holds a binary64 one (SSE2, AArch64) no
// instruction moves it.
inline float low_word_as_float(double d) {
#if defined(__GNUC__) || defined(__clang__)
    typedef float pair __attribute__((vector_size(8)));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bit_cast(pair, d)[1];
#else
    return __builtin_bit_cast(pair, d)[0];
#endif
#else
    return __builtin_bit_cast(float, static_cast<uint32_t>(__builtin_bit_cast(uint64_t, d)));
#endif
}

// Rounds a positive binary64 y < 2^-125 (not below 2^-152) to binary32,
// to nearest with ties to even, by binary64 operations on normal values
// alone, so that no flush-to-zero or denormals-are-zero setting can change
// it.  y + 2^-97 lies in [2^-97, 2^-96], where binary64 values are spaced
// 2^-149, the spacing of binary32 values below 2^-125 (subnormal, and the
// lowest binade of normal ones): the sum is 2^-97 + q 2^-149 with q the
// nearest integer to y / 2^-149, ties to even, and its low 52 bits are q
// (q < 2^24).  That q, as a binary32 pattern, is the value q 2^-149; q =
// 2^23 (y rounding up to 2^-126) is the smallest normal.  The narrowing
// itself is carried out too, for its exceptions alone: in the default
// environment it raises exactly the exceptions of the conversion of y to
// binary32 (underflow and inexact, or none), and its value, which
// flush-to-zero would make 0, is never used.
inline float narrow_small(double y) {
    // cppcheck-suppress unreadVariable ; the asm statement below reads it, to keep the conversion for its exceptions
    const float flags_only = static_cast<float>(y);
#if defined(__GNUC__) || defined(__clang__)
#if defined(__SSE2__)
    __asm__ __volatile__("" : : "x"(flags_only));
#elif defined(__aarch64__)
    __asm__ __volatile__("" : : "w"(flags_only));
#else
    volatile float sink = flags_only;
    (void)sink;
#endif
#endif
    return low_word_as_float(y + exp2f_subnormal_shift);
}

}  // namespace
