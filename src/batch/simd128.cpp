// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// simd128.cpp - the batch routine with WebAssembly SIMD128, four
// arguments per step in binary32 lanes and two binary64 lanes (f64x2) for
// the evaluation: the steps of exp2f's main path (s_exp2f.cpp), each one the
// same IEEE operation in the same width and association, so every lane gets
// exp2f's bits.  Built with -msimd128 into a module of its own
// (exp2f-simd.wasm, js/CMakeLists.txt), which the JavaScript loader picks
// where the engine validates SIMD128, and exported there as exp2f_array.
//
// Why the bits are exp2f's.  SIMD128's f32x4 and f64x2 add and mul, the
// promotion f64x2.promote_low_f32x4 and the demotion f32x4.demote_f64x2_zero
// are IEEE 754 operations rounded to nearest, ties to even, with subnormals
// (the instruction set has no flush-to-zero mode and no other rounding); it
// has no fused multiply-add (that is relaxed SIMD, which this file does not
// use, and -ffp-contract=off would forbid), and no wider intermediate.  Only
// NaN payloads are left to the engine, as they are for scalar WebAssembly.
//
//   Main path, for every lane whatever its argument:
//     t = x + 0x1.8p19 (binary32); the table entry scaled by 2^k through
//     its exponent field, exp2f_scaled_table[pattern(t) & 15] +
//     (pattern(t) << 48) in 64 bits (exp2f_core.hpp);
//     z = x - (t - 0x1.8p19) (binary32, exact), widened;
//     u = s * z; a = (z * c2 + c1) * u + s; b = ((z * z) * u) * (z * c4 + c3);
//     y = a + b, narrowed to binary32.
//   For 2^-25 < |x| < 128 and -150 < x <= -128 this is exp2f's main path.
//   For |x| <= 2^-25 (zeros and subnormals too) it gives exactly 1, as exp2f
//   does: m = 0, s = 1, z = x and |y - 1| <= 0.7 * 2^-25, which narrows to 1.
//
//   Special lanes, |x| >= 128 or NaN, found by one integer comparison per
//   vector and, only in a vector that has one, given exp2f's answers by
//   batch/frame.h's rule.
#include <wasm_simd128.h>

#include <stddef.h>
#include <stdint.h>

#include "common/core.h"

#if !defined(__wasm_simd128__)
#error "batch/simd128.cpp is built with -msimd128"
#endif
#if defined(__wasm_relaxed_simd__)
#error "relaxed SIMD may fuse multiply-add: build batch/simd128.cpp without -mrelaxed-simd"
#endif

namespace {

// A value the compiler may not look into.  The constants of the loop pass
// through it once, so that the compiler keeps them in locals instead of
// writing a v128.const at each use, which the engine would build anew in
// every iteration; the value is unchanged.  (An asm statement without
// side effects: the compiler moves it out of the loop.)
template <class T>
inline T in_register(T v) {
    __asm__("" : "+r"(v));
    return v;
}

// Two binary64 lanes whose operators act lane by lane (f64x2.add,
// f64x2.mul), so that exp2f_evaluate is the scalar routine's, operation for
// operation.  A double operand is its splat, through in_register.
typedef double f64x2_t __attribute__((vector_size(16)));
struct f64x2 {
    f64x2_t v;
};
inline f64x2 operator*(f64x2 a, f64x2 b) { return {a.v * b.v}; }
inline f64x2 operator+(f64x2 a, f64x2 b) { return {a.v + b.v}; }
inline f64x2 operator*(f64x2 a, double c) { return {a.v * in_register(f64x2_t{c, c})}; }
inline f64x2 operator+(f64x2 a, double c) { return {a.v + in_register(f64x2_t{c, c})}; }

inline v128_t as_v128(f64x2 v) { return reinterpret_cast<v128_t>(v.v); }
inline f64x2 as_f64x2(v128_t v) { return {reinterpret_cast<f64x2_t>(v)}; }

// The loop's other constants.
struct constants {
    v128_t shift = in_register(wasm_f32x4_splat(exp2f_shift));
    v128_t abs_mask = in_register(wasm_i32x4_splat(0x7FFFFFFF));
    v128_t special = in_register(wasm_i32x4_splat(static_cast<int32_t>(exp2f_big_or_special - 1)));
};

// The scaled table entries of lanes a and b, each formed in 64-bit integer
// arithmetic from its lane's pattern of t as the scalar routine forms it,
// exp2f_scaled_table[pattern(t) & 15] + (pattern(t) << 48): the entry times
// 2^k, exactly (exp2f_core.hpp).  The lanes are taken out of the vector for
// the table reads anyway (SIMD128 has no gather), and this keeps the vector
// units free for the evaluation.
inline uint64_t scaled_entry(uint32_t tbits) {
    return exp2f_scaled_table[tbits & 15] + (static_cast<uint64_t>(tbits) << 48);
}
template <int a, int b>
inline f64x2 scaled_entries(v128_t t) {
    return as_f64x2(wasm_i64x2_make(static_cast<int64_t>(scaled_entry(wasm_u32x4_extract_lane(t, a))),
                                    static_cast<int64_t>(scaled_entry(wasm_u32x4_extract_lane(t, b)))));
}

// Four lanes, evaluated in the pairs (0, 2) and (1, 3) (which the engine
// compiles to fewer instructions than (0, 1) and (2, 3)).  Returns the main
// path's results; sets special to the lanes where |x| >= 128 or x is a NaN.
inline v128_t exp2f4_main(v128_t x, const constants& c, v128_t& special) {
    const v128_t t = wasm_f32x4_add(x, c.shift);  // its pattern is 0x49400000 + m
    const f64x2 s02 = scaled_entries<0, 2>(t);
    const f64x2 s13 = scaled_entries<1, 3>(t);

    const v128_t z = wasm_f32x4_sub(x, wasm_f32x4_sub(t, c.shift));  // exact
    const f64x2 z02 = as_f64x2(wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(z, z, 0, 2, 0, 2)));
    const f64x2 z13 = as_f64x2(wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(z, z, 1, 3, 1, 3)));
    const v128_t y02 = wasm_f32x4_demote_f64x2_zero(as_v128(exp2f_evaluate(s02, z02)));
    const v128_t y13 = wasm_f32x4_demote_f64x2_zero(as_v128(exp2f_evaluate(s13, z13)));

    special = wasm_i32x4_gt(wasm_v128_and(x, c.abs_mask), c.special);
    return wasm_i32x4_shuffle(y02, y13, 0, 4, 1, 5);
}

// The special lanes of y (batch/frame.h's rule).
inline v128_t special_lanes(v128_t y, v128_t x) {
    const v128_t over = wasm_f32x4_ge(x, wasm_f32x4_splat(128.0f));
    const v128_t under = wasm_f32x4_le(x, wasm_f32x4_splat(-150.0f));
    const v128_t nan = wasm_f32x4_ne(x, x);
    y = wasm_v128_bitselect(wasm_f32x4_splat(__builtin_huge_valf()), y, over);
    y = wasm_v128_andnot(y, under);
    return wasm_v128_bitselect(wasm_f32x4_add(x, x), y, nan);
}

inline v128_t exp2f4(v128_t x, const constants& c) {
    v128_t special;
    const v128_t y = exp2f4_main(x, c, special);
    return wasm_v128_any_true(special) ? special_lanes(y, x) : y;
}

}  // namespace

// y[i] = exp2f(x[i]) for i < n; y and x may be the same array.  Exported
// from exp2f-simd.wasm under the name of the portable module's routine.
extern "C" __attribute__((export_name("exp2f_array"))) void exp2f_array_simd128(float* y, const float* x, size_t n) {
    const constants c;
    size_t i = 0;
    for (; n - i >= 8; i += 8) {
        // Two vectors per step, with one test for special lanes.
        const v128_t xa = wasm_v128_load(x + i);
        const v128_t xb = wasm_v128_load(x + i + 4);
        v128_t special_a, special_b;
        v128_t ya = exp2f4_main(xa, c, special_a);
        v128_t yb = exp2f4_main(xb, c, special_b);
        if (wasm_v128_any_true(wasm_v128_or(special_a, special_b))) [[unlikely]] {
            ya = special_lanes(ya, xa);
            yb = special_lanes(yb, xb);
        }
        wasm_v128_store(y + i, ya);
        wasm_v128_store(y + i + 4, yb);
    }
    for (; n - i >= 4; i += 4) wasm_v128_store(y + i, exp2f4(wasm_v128_load(x + i), c));
    if (i < n) {
        // The last 1 to 3 arguments, through a zero-padded vector.
        float buf[4] = {0, 0, 0, 0};
#pragma clang loop vectorize(disable) unroll(disable)
        for (size_t j = 0; j < n - i; ++j) buf[j] = x[i + j];
        wasm_v128_store(buf, exp2f4(wasm_v128_load(buf), c));
#pragma clang loop vectorize(disable) unroll(disable)
        for (size_t j = 0; j < n - i; ++j) y[i + j] = buf[j];
    }
}
