/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// avx512_native.h - the instructions that avx512_gaps.h defines, as the
// compiler emits them (avx512_native.cpp, compiled with -mavx512f
// -mavx512dq), for test_avx512_gaps.cpp: each on arrays, so that neither
// file's vector types cross between them, and each with the immediates the
// test tries.
#pragma once

namespace avx512_native {

// The immediates tried: vreducess with M = 0, 1, 4 and 15, the precision
// exception suppressed or not, each rounding of bits 1-0 and MXCSR's;
// vaddss with each embedded rounding (exceptions suppressed) and MXCSR's.
constexpr int reduce_immediates[] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x08, 0x09, 0x0A, 0x0B, 0x0C,  //
    0x10, 0x11, 0x12, 0x13, 0x14, 0x18, 0x19, 0x1A, 0x1B, 0x1C,  //
    0x40, 0x41, 0x42, 0x43, 0x44, 0x48, 0x49, 0x4A, 0x4B, 0x4C,  //
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC,
};
constexpr int add_round_immediates[] = {0x08, 0x09, 0x0A, 0x0B, 0x04};
constexpr int reduce_count = sizeof reduce_immediates / sizeof reduce_immediates[0];
constexpr int add_round_count = sizeof add_round_immediates / sizeof add_round_immediates[0];

// out[0..3] = _mm_reduce_ss(a, b, reduce_immediates[k]).
void reduce_ss(int k, float out[4], const float a[4], const float b[4]);
// out[0..3] = _mm_add_round_ss(a, b, add_round_immediates[k]).
void add_round_ss(int k, float out[4], const float a[4], const float b[4]);
// out[0..7] = _mm512_cvtpd_ps(in[0..7]).
void cvtpd_ps(float out[8], const double in[8]);
// out[0..7] = _mm512_cvtps_pd(in[0..7]).
void cvtps_pd(double out[8], const float in[8]);
// out[0..15] = _mm512_zextsi128_si512(in[0..3]) as 32-bit words, the upper
// ones first set to non-zero in the register.
void zextsi128_si512(unsigned out[16], const unsigned in[4]);

}  // namespace avx512_native
