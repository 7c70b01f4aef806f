// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// fast_avx512.cpp - the fast evaluation of exp2f's main path
// (scalar/fast_steps.h) for x86-64 processors with AVX-512F and AVX-512DQ:
// the same reduction as the exact steps' (scalar/binary64_steps.h), formed
// by other instructions, with no trip through an integer register.
//
//   z  vreducess with M = 4: x - 2^-4 round(2^4 x), in one instruction from
//      x, where the exact steps take t - shift and x - (t - shift).  Its
//      rounding of 16x is to nearest, ties to even, by its immediate, and
//      so is the sum t = exp2f_shift + x, by the instruction's embedded
//      rounding: both give the exact steps' m in round-to-nearest (the
//      binade [2^19, 2^20), spaced 1/16, holds every sum of the main path,
//      and exp2f_shift is a multiple of 1/16), and the same m as each other
//      in every mode.  (In a directed mode the sum would round 16x one way
//      and vreducess, following MXCSR, another way for negative x toward
//      zero; with both to nearest this variant's reduction ignores the
//      mode, and the operations after it round in the caller's mode.)  z is
//      exact (step 2 of the method), so the instruction's own subtraction
//      raises nothing; its exceptions and the sum's are suppressed.  Where
//      the sum is inexact, z is not 0 and the evaluation's own operations
//      raise inexact, as the exact steps do (the exhaustive test compares
//      the exceptions of every argument of the main path).  Widened
//      exactly to binary64.
//   B  the scaled table entry (step 3) by one two-source permute of
//      exp2f_scaled_table held in two 512-bit registers, indexed by the
//      register that holds t: vpermt2pd reads the low four bits of each
//      64-bit lane, and those of lane 0 are the low four bits of t's
//      pattern.  Then pattern(t) << 48 is added in the same register, as in
//      scalar/binary64_steps.h; t is computed in the low lane of the register of
//      the constant exp2f_shift, whose other lanes are zero.
//
// The scalar policy (exp2f_dispatch.h) chooses it on AMD processors with
// AVX-512F and AVX-512DQ, and says why.  Its tests run wherever the
// processor has the instructions.  The compiler adds VZEROUPPER before each
// return, since the table's registers are 512 bits wide.
#include "exp2f.h"
#include "scalar/binary64_steps.h"

#if EXP2F_HAS_FAST_AVX512

#if !defined(__AVX512F__) || !defined(__AVX512DQ__) || !defined(__FMA__)
#error \
    "scalar/fast_avx512.cpp must be compiled with -mavx512f -mavx512dq -mfma (the library's CMakeLists.txt gives it the options)"
#endif

#include <immintrin.h>

namespace {

// vreducess's immediate: M = 4 (bits 7-4), the precision exception
// suppressed (bit 3), the rounding of bits 1-0 (to nearest) rather than
// MXCSR's (bit 2 clear).
constexpr int exp2f_reduce_to_sixteenths = (4 << 4) | 8 | _MM_FROUND_TO_NEAREST_INT;

// x as the low lane of a vector register, the other lanes whatever the
// register holds, by a register move that renaming removes (_mm_set_ss
// would clear them with an instruction on the argument's chain); vreducess
// reads the low lane alone.
inline __m128 in_low_lane(float x) {
    __m128 v;
    __asm__("vmovaps %1, %0" : "=x"(v) : "x"(x));
    return v;
}

// The low 128 bits of a 512-bit register, with no instruction (GCC 12's
// _mm512_castsi512_si128 trips its own uninitialised-value warning).
inline __m128i low_quarter(__m512i v) {
    typedef long long v8di __attribute__((vector_size(64)));
    return reinterpret_cast<__m128i>(
        __builtin_shufflevector(reinterpret_cast<v8di>(v), reinterpret_cast<v8di>(v), 0, 1));
}

inline exp2f_reduced fast_reduce(float x) {
    const __m128 xv = in_low_lane(x);
    const __m128i t =
        _mm_castps_si128(_mm_add_round_ss(_mm_set_ss(exp2f_shift), xv, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    const __m128 z = _mm_reduce_ss(xv, xv, exp2f_reduce_to_sixteenths);
    const __m512i lo = _mm512_load_si512(exp2f_scaled_table_aligned.data());
    const __m512i hi = _mm512_load_si512(exp2f_scaled_table_aligned.data() + 8);
    const __m512i entry = _mm512_permutex2var_epi64(lo, _mm512_zextsi128_si512(t), hi);
    const __m128i b = _mm_add_epi64(low_quarter(entry), _mm_slli_epi64(t, 48));
    return {_mm_cvtsd_f64(_mm_castsi128_pd(b)), static_cast<double>(_mm_cvtss_f32(z))};
}

}  // namespace

#include "scalar/fast_steps.h"

// Results below 2^-126 are exp2f_fast_small's (scalar/fast_fma.cpp): the
// same bits (docs/performance.md says why that build).
extern "C" float exp2f_fast_avx512(float x) EXP2F_NOTHROW { return fast_entry(x); }

#endif
