// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The AVX-512 instructions themselves (avx512_native.h), compiled with
// -mavx512f -mavx512dq; called only where the processor has them.
#include "avx512_native.h"

#include <immintrin.h>

#include <utility>

namespace avx512_native {
namespace {

// One function per immediate, called through a table: each call executes
// the one instruction asked for (a selection among inlined forms would let
// the compiler execute them all, and their flags with them).
template <int k>
[[gnu::noinline]] __m128 reduce_k(__m128 a, __m128 b) {
    return _mm_reduce_ss(a, b, reduce_immediates[k]);
}
template <int k>
[[gnu::noinline]] __m128 add_round_k(__m128 a, __m128 b) {
    return _mm_add_round_ss(a, b, add_round_immediates[k]);
}
using op = __m128 (*)(__m128, __m128);
template <class>
struct Table;
template <int... k>
struct Table<std::integer_sequence<int, k...>> {
    static constexpr op reduce[] = {reduce_k<k>...};
    static constexpr op add_round[] = {add_round_k<k>...};
};
using Reduces = Table<std::make_integer_sequence<int, reduce_count>>;
using AddRounds = Table<std::make_integer_sequence<int, add_round_count>>;

}  // namespace

void reduce_ss(int k, float out[4], const float a[4], const float b[4]) {
    _mm_storeu_ps(out, Reduces::reduce[k](_mm_loadu_ps(a), _mm_loadu_ps(b)));
}

void add_round_ss(int k, float out[4], const float a[4], const float b[4]) {
    _mm_storeu_ps(out, AddRounds::add_round[k](_mm_loadu_ps(a), _mm_loadu_ps(b)));
}

void cvtpd_ps(float out[8], const double in[8]) { _mm256_storeu_ps(out, _mm512_cvtpd_ps(_mm512_loadu_pd(in))); }

void cvtps_pd(double out[8], const float in[8]) { _mm512_storeu_pd(out, _mm512_cvtps_pd(_mm256_loadu_ps(in))); }

void zextsi128_si512(unsigned out[16], const unsigned in[4]) {
    // A register whose upper lanes are not zero, then the extension.
    __m512i v = _mm512_set1_epi32(-1);
    __asm__("" : "+v"(v));
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    v = _mm512_mask_mov_epi32(v, 0xF, _mm512_castsi128_si512(x));
    __asm__("" : "+v"(v));
    _mm512_storeu_si512(out, _mm512_zextsi128_si512(_mm512_castsi512_si128(v)));
}

}  // namespace avx512_native
