/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// fixed_point.h - the main path of exp2f in integer arithmetic, for
// targets without binary64 floating-point hardware: the fixed-point stage,
// and (included at the end) the binary64 steps emulated on integers
// (integer/binary64_emulation.h).
// Included by s_exp2f.cpp after its constants and table, which it uses as
// they stand.
//
// On such a target every binary64 operation of the main path (and, without
// any FPU, every binary32 one) would be a call of a general software
// floating-point routine.  Here the main path is evaluated in two stages,
// with no floating-point operation:
//
//   1. A fixed-point evaluation in 32-bit words (fixed_point, this file),
//      accurate to better than 2^-35, which decides the rounded binary32
//      result whenever it lies farther than its error bound from a rounding
//      boundary.
//   2. Otherwise (rarely), the binary64 steps (exact_main_path,
//      integer/binary64_emulation.h): each binary64 operation of the algorithm
//      carried out on unpacked integers and rounded as IEEE 754 rounds it.
//
// Either way the result is the binary64 value y of the algorithm's steps
// rounded to binary32, bit for bit; both stages are checked over all 2^32
// arguments.  Both start from the one reduction on the fields of x
// (split_fields), and both take s from the table below.
//
// The fixed-point evaluation
//   Notation: x = m/16 + z as in s_exp2f.cpp, s = T[(m + 8) & 15] (a
//   binary64 value in [0.707, 1.355)), k = floor((m + 8)/16), and
//   a_n = s c_n, exact real numbers.  The binary64 steps evaluate
//     P = s + s z (c1 + z c2) + s z^3 (c3 + z c4)
//       = s + z (a1 + z (a2 + z (a3 + z a4)))
//   and y = r 2^k, with r the binary64 result of those steps.
//
//   Words (Z and the T's signed 32-bit, scale written as 2^n):
//     Z  = z 2^35, exact when |x| >= 2^-12 (z is then a multiple of
//          2^-35); otherwise m = 0, z = x and Z is x 2^35 truncated toward
//          0.  |z| <= 1/32, so |Z| <= 2^30.
//     An = a_n 2^(34 - 3n) rounded to nearest (A1 2^31 ... A4 2^22), and
//          s 2^55, exact, in a table of 16 entries built at compile time.
//     T3 = A3 + H(Z A4),  T2 = A2 + H(Z T3),  T1 = A1 + H(Z T2),
//     n  = s 2^55 + floor(Z T1 / 2^11),
//   where H(v) = floor(v / 2^32), the high word of a 32 x 32 -> 64-bit
//   product (exact also where it is formed from 16-bit halves; see
//   narrow::mulhi and narrow::mulhi16).  Z T1 is formed in full.  Each
//   product of Z by a word of scale 2^p has scale 2^(p + 3) once its low
//   word is dropped, which is the scale of the next coefficient, so no
//   shift is needed.
//
//   Error.  Write Tn = t_n 2^(34 - 3n) + Dn with t3 = a3 + z a4,
//   t2 = a2 + z t3, t1 = a1 + z t2 (exact).  Rounding each An costs at most
//   1/2, H costs [0, 1), and |8 z| <= 1/4 scales the previous error:
//     D3 = e3 + 8 z e4 - h3        in (-1.625, 0.625]
//     D2 = e2 + 8 z D3 - h2        in (-1.907, 0.907]
//     D1 = e1 + 8 z D2 - h1        in (-1.977, 0.977]
//   so Z T1 / 2^66 = z t1 + z D1 2^-31, within 1.977 * 2^-36 of P - s, and
//   n / 2^55 is within 1.977 * 2^-36 + 2^-55 of P.  For |x| < 2^-12 the
//   truncation of z moves P by less than 2^-35 * 0.6935 (the slope of P
//   there) and the rest of the error is below 2^-12 * 1.977 * 2^-31; the
//   total is again below 1.977 * 2^-36.
//   The binary64 steps: with 8 roundings of relative size at most 2^-53,
//   |P - r| <= 2^-53 (3.0001 |s z (c1 + z c2)| + |a| + 4.0001 |b| + |r|)
//   < 3 * 2^-53, from |s z (c1 + z c2)| < 0.0297, |b| < 2.4e-6 and
//   |a|, |r| < 1.385.
//   Hence |n / 2^55 - r| < 1.977 * 2^-36 + 3 * 2^-53 + 2^-55 < 2^-35:
//   |n - r 2^55| < 2^20.
//
//   Decision.  On the main path r = 1 exactly (j = 0, z = 0) or r differs
//   from 1 by more than 2^-29 (for j = 0, z is a nonzero multiple of
//   ulp(x) >= 2^-28, or z = x with |x| > 2^-25; otherwise r < 0.979 or
//   r > 1.021), so n and r lie on the same side of 1 (2^55).  If n < 2^55,
//   n and the bound are doubled and ey = k - 1, else ey = k; then r 2^55
//   lies in (n - B, n + B) with B = 2^21, n is in [2^55, 2^56), and
//   y = r 2^55 2^(ey - 55).  The result rounds y at a multiple of 2^d in
//   n's units: d = 32 for a normal result (24 bits), d = -94 - ey in
//   [33, 56] for a subnormal one (units of 2^-149; ey >= -150, as k = -150
//   only for x in (-150, -149.53), where j >= 0 and z > 0).  With
//   v = n + 2^(d-1) - B, the exact r 2^55 + 2^(d-1) lies in (v, v + 2B); if
//   no multiple of 2^d lies in (v, v + 2B], the rounded result is
//   floor(v / 2^d), and it is not a tie either.  The scale puts the
//   rounding position of a normal result at the word boundary: the high
//   word of v is the rounded significand, and the test is on its low word
//   alone, which must be below 2^32 - 2B.  (On 32-bit processors the words
//   are the registers, so no 64-bit shift is needed.)
//   Otherwise (n within B of a rounding boundary, a small fraction of the
//   main path; test_integer_eval prints how many) the exact steps decide.
#pragma once

#include <stdint.h>

#include "exp2f_config.h"

namespace {
namespace exp2f_integer {

using u32 = uint32_t;
using u64 = uint64_t;
using i32 = int32_t;
using i64 = int64_t;

// ---------------------------------------------------------------------------
// Products of 32-bit words, for both stages.
// ---------------------------------------------------------------------------

// With the processor's 32 x 32 -> 64-bit multiply: the full unsigned and
// signed products, and their high word floor(a b / 2^32) (the arithmetic
// shift rounds toward -infinity), mulhi16 for 0 <= b < 2^16.
namespace wide {

constexpr u64 mul32(u32 a, u32 b) { return u64{a} * b; }

constexpr i64 mul64(i32 a, i32 b) { return i64{a} * b; }

constexpr i32 mulhi(i32 a, i32 b) {
    // cppcheck-suppress shiftTooManyBits ; the product is 64-bit (i64), cppcheck takes it for 32-bit
    return static_cast<i32>((i64{a} * b) >> 32);
}

constexpr i32 mulhi16(i32 a, i32 b) { return mulhi(a, b); }

}  // namespace wide

// The same products from 16 x 16 -> 32-bit ones, each exact.
namespace narrow {

// The full 64-bit product of two words from four products of halves, with
// the carries of the middle terms added in two steps that each fit a word.
constexpr u64 mul32(u32 a, u32 b) {
    const u32 al = a & 0xFFFF, ah = a >> 16, bl = b & 0xFFFF, bh = b >> 16;
    const u32 ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
    const u32 t = lh + (ll >> 16);     // < 2^32
    const u32 t2 = hl + (t & 0xFFFF);  // < 2^32
    return (u64{hh + (t >> 16) + (t2 >> 16)} << 32) | ((t2 << 16) | (ll & 0xFFFF));
}

// The signed 64-bit product of two words, exact: from the unsigned
// product, less 2^32 b for a < 0 and 2^32 a for b < 0.
constexpr i64 mul64(i32 a, i32 b) {
    const u64 p = mul32(static_cast<u32>(a), static_cast<u32>(b));
    const u32 corr = (a < 0 ? static_cast<u32>(b) : 0u) + (b < 0 ? static_cast<u32>(a) : 0u);
    return static_cast<i64>(p - (u64{corr} << 32));
}

// floor(a b / 2^32), for |a| <= 2^30 and 0 <= b < 2^27 (the operands of the
// fixed-point evaluation).  From 16-bit halves, a = ah 2^16 + al and
// b = bh 2^16 + bl (ah signed; al, bl, bh in [0, 2^16)):
//   floor(a b / 2^32) = ah bh + floor((ah bl + al bh + floor(al bl / 2^16)) / 2^16),
// where the inner sum is below 2^30 + 2^27 + 2^16 in magnitude and fits a word.
constexpr i32 mulhi(i32 a, i32 b) {
    const i32 ah = a >> 16, bh = b >> 16;
    const i32 al = a & 0xFFFF, bl = b & 0xFFFF;
    const i32 ll = static_cast<i32>((static_cast<u32>(al) * static_cast<u32>(bl)) >> 16);
    return ah * bh + ((ah * bl + al * bh + ll) >> 16);
}

// The same for 0 <= b < 2^16, from two products:
//   floor(a b / 2^32) = floor((ah b + floor(al b / 2^16)) / 2^16).
constexpr i32 mulhi16(i32 a, i32 b) {
    const i32 ah = a >> 16, al = a & 0xFFFF;
    const i32 lb = static_cast<i32>((static_cast<u32>(al) * static_cast<u32>(b)) >> 16);
    return (ah * b + lb) >> 16;
}

}  // namespace narrow

// The products both stages use, by EXP2F_NARROW_MULTIPLY (exp2f_config.h,
// which says why ARMv6-M takes the products of 16-bit halves; the tests
// build both on the host).
#if EXP2F_NARROW_MULTIPLY
namespace product = narrow;
#else
namespace product = wide;
#endif

// ---------------------------------------------------------------------------
// Unpacked values, rounding, and the reduction, for both stages.
// ---------------------------------------------------------------------------

// A positive binary64 value m * 2^e, m in [2^52, 2^53).
struct F64 {
    u64 m;
    int e;
};

// A binary32 value's significand and exponent: m * 2^e, m in [2^23, 2^24).
struct F24 {
    u32 m;
    int e;
};

constexpr F64 unpack(double d) {  // positive normal d
    const u64 b = __builtin_bit_cast(u64, d);
    return {(b & 0xFFFFFFFFFFFFFull) | 1ull << 52, static_cast<int>(b >> 52) - 1075};
}

constexpr F24 unpack(float f) {  // positive normal f
    const u32 b = __builtin_bit_cast(u32, f);
    return {(b & 0x7FFFFF) | 0x800000u, static_cast<int>(b >> 23) - 150};
}

// v / 2^n rounded to the nearest integer, ties to even; 1 <= n <= 31 and
// v + 2^n < 2^32.  (Adding 2^(n-1) - 1 plus the lowest kept bit carries
// into the kept bits exactly when the rest is above one half, or is one
// half and the kept part is odd.)
constexpr u32 round_shift(u32 v, unsigned n) { return (v + ((u32{1} << (n - 1)) - 1) + ((v >> n) & 1)) >> n; }

// The reduction on the fields of x, for both stages: x = m/16 + z with
// m = round(16x), ties to even, and z = x - m/16, the values the binary32
// sums of s_exp2f.cpp produce.  Write x = +-mx 2^ez with mx in [2^23, 2^24)
// and ez = ex - 150 (ex the biased exponent); then 16|x| = mx 2^-sh with
// sh = -4 - ez, in [12, 44] on the main path.
//   - For sh < 25, |m| = round(mx / 2^sh) and z = +-zi 2^ez with
//     zi = mx - |m| 2^sh, exact, |zi| <= 2^(sh-1) (zi < 0 where |m| rounded
//     up).  For sh >= 25, 16|x| < 1/2: m = 0 and zi = mx.
//   - The fixed-point stage takes z as the signed word Z = z 2^35
//     = +-zi 2^(31 - sh): exact for sh < 25, and for sh >= 25 (z = x) with
//     the bits below 2^-35 dropped.  |z| <= 1/32, so |Z| <= 2^30.
// Always inlined, so that each stage compiles it as if it were written in
// place, the parts that stage does not use dropped.
struct Split {
    i32 m, Z;
    i32 zi;  // z = sign(x) zi 2^ez, exactly
    int ez;
    bool neg;  // x < 0
};

[[gnu::always_inline]] inline Split split_fields(u32 ix) {
    const u32 ex = (ix >> 23) & 0xFF;
    const u32 mx = (ix & 0x7FFFFF) | 0x800000u;
    const bool neg = (ix >> 31) != 0;
    const unsigned sh = 146 - ex;
    u32 mabs = 0;  // |m|
    i32 zi, zmag;  // zmag = |Z|
    if (sh < 25) {
        mabs = round_shift(mx, sh);
        zi = static_cast<i32>(mx) - static_cast<i32>(mabs << sh);
        zmag = zi * (i32{1} << (31 - sh));  // exact
    } else {
        zi = static_cast<i32>(mx);
        zmag = static_cast<i32>((mx << 8) >> (sh - 23));
    }
    return {neg ? -static_cast<i32>(mabs) : static_cast<i32>(mabs), neg ? -zmag : zmag, zi, static_cast<int>(ex) - 150,
            neg};
}

// ---------------------------------------------------------------------------
// The table of the fixed-point evaluation, built at compile time; the exact
// steps take s from it too.
// ---------------------------------------------------------------------------

// v / 2^(d + 32) rounded to nearest, ties up, for v = w 2^32 + f with
// 0 <= f < 2^32: (w + 2^(d-1)) >> d, which f cannot change.
constexpr u64 round_high(u64 w, int d) { return (w + (u64{1} << (d - 1))) >> d; }

// s c 2^sigma rounded to the nearest integer, for a table entry s and a
// coefficient c; the 77-bit product of the significands is hi 2^32 + lo.
constexpr i32 scaled_product(F64 s, F24 c, int sigma) {
    const u64 hi = (s.m >> 32) * c.m, lo = (s.m & 0xFFFFFFFFu) * c.m;  // product = hi 2^32 + lo
    const int d = -(s.e + c.e + sigma) - 32;
    return static_cast<i32>(round_high(hi + (lo >> 32), d));
}

// Per table entry: s 2^55 (exact), and a_n = s c_n in fixed point, rounded:
// A1 = a1 2^31, A2 = a2 2^28, A3 = a3 2^25, A4 = a4 2^22.
// 32 bytes, so that an entry's offset is the index shifted: the 8 bytes of
// padding save the multiplication of the index by 24 (and, on Cortex-M0,
// the registers it would take).
struct PolyEntry {
    u64 s;
    i32 a1, a2, a3, a4;
    u32 unused[2];
};

constexpr PolyEntry poly_entry(int i) {
    const F64 s = unpack(exp2f_table[i]);
    return {s.m << (s.e + 55),
            scaled_product(s, unpack(exp2f_c1), 31),
            scaled_product(s, unpack(exp2f_c2), 28),
            scaled_product(s, unpack(exp2f_c3), 25),
            scaled_product(s, unpack(exp2f_c4), 22),
            {0, 0}};
}

constexpr PolyEntry poly[16] = {
    poly_entry(0),  poly_entry(1),  poly_entry(2),  poly_entry(3),  poly_entry(4),  poly_entry(5),
    poly_entry(6),  poly_entry(7),  poly_entry(8),  poly_entry(9),  poly_entry(10), poly_entry(11),
    poly_entry(12), poly_entry(13), poly_entry(14), poly_entry(15),
};

// The operand ranges the products below rely on: 0 <= A4 < 2^16 for
// mulhi16, 0 <= T3, T2 < 2^27 for mulhi, T1 < 2^31.  As |Z| <= 2^30, each
// H(Z Tn) adds at most Tn / 4 + 1 in magnitude, which these bounds on the
// entries leave room for (the Tn are positive, as the t_n are).
constexpr bool poly_in_range() {
    for (const PolyEntry& e : poly)
        if (e.a4 <= 0 || e.a4 >= 1 << 16 || e.a3 <= 0 || e.a3 >= 1 << 22 || e.a2 <= 0 || e.a2 >= 3 << 25 || e.a1 <= 0 ||
            e.a1 >= 0x7E000000)  // 2^31 - 2^25
            return false;
    return true;
}
static_assert(poly_in_range());

// ---------------------------------------------------------------------------
// The fixed-point evaluation.
// ---------------------------------------------------------------------------

// The bound on |n - r 2^55| after normalisation, in units of 2^-55: the
// error of the evaluation is below 2^-35 (see the top of this file), and
// doubles with n when r < 1.
constexpr u64 bound = u64{1} << 21;

// n, the fixed-point value of r 2^55 (|n - r 2^55| < 2^20), and k, for the
// argument pattern ix of the main path.
struct Approximation {
    u64 n;
    int k;
};

// The reduction: m = round(16 x) ties to even, and Z = z 2^35 as a signed
// word (|z| <= 1/32, so |Z| <= 2^30), from the argument pattern ix.
struct Reduction {
    i32 m, Z;
};

// m and Z from the fields of x.
inline Reduction reduce_fields(u32 ix) {
    const Split x = split_fields(ix);
    return {x.m, x.Z};
}

// The reduction in binary32 arithmetic, where binary32 is in hardware
// (EXP2F_BINARY32_REDUCTION, exp2f_config.h).  The same m and Z as
// reduce_fields; the tests build both on the host.
//
// In binary32 arithmetic, the steps of s_exp2f.cpp: t = x + 0x1.8p19 has
// the pattern 0x49400000 + m, and z = x - (t - 0x1.8p19) is exact.  z 2^35
// is exact too, and its conversion to an integer, which truncates toward 0,
// gives the Z of reduce_fields: z 2^35 itself when |x| >= 2^-12, and for
// smaller |x| (where m = 0 and z = x) the same truncation.  The sum t
// rounds in the FPU's mode: in round-to-nearest (the reset state) m is
// round(16x) as above.  In a directed mode m may be the other neighbour of
// 16x, so |z| < 1/16 and |Z| < 2^31 (no overflow), but the error bound of
// the rounding decision no longer holds: the result is then the fixed one
// or its neighbour (tested on the host, integer_sp).
inline Reduction reduce_binary32(u32 ix) {
    const float x = __builtin_bit_cast(float, ix);
    const float t = x + exp2f_shift;
    return {static_cast<i32>(__builtin_bit_cast(u32, t) - 0x49400000u),
            static_cast<i32>((x - (t - exp2f_shift)) * 0x1p35f)};
}

inline Approximation approximate(u32 ix) {
    const Reduction rd = EXP2F_BINARY32_REDUCTION ? reduce_binary32(ix) : reduce_fields(ix);
    const i32 m = rd.m, Z = rd.Z;
    const int k = (m + 8) >> 4;
    const PolyEntry& e = poly[(m + 8) & 15];

    // 2^z s - s = z (a1 + z (a2 + z (a3 + z a4))), Horner in words.
    i32 t = e.a3 + product::mulhi16(Z, e.a4);     // 2^25 scale
    t = e.a2 + product::mulhi(Z, t);              // 2^28
    t = e.a1 + product::mulhi(Z, t);              // 2^31
    const i64 q = product::mul64(Z, t);           // 2^66
    return {e.s + static_cast<u64>(q >> 11), k};  // in (2^54, 1.39 * 2^55)
}

// The result's pattern in `out` and true, where the fixed-point value decides
// it; false where the exact steps must.
inline bool fixed_point(u32 ix, u32& out) {
    const Approximation ap = approximate(ix);
    u64 n = ap.n;
    int ey = ap.k;  // exponent of the result, once n is in [2^55, 2^56)
    if (n < u64{1} << 55) {
        n <<= 1;
        --ey;
    }
    if (ey >= -126) {
        // Normal: the significand is n / 2^32 rounded.  v = n + 2^31 - bound;
        // the exact value's v lies in (v, v + 2 bound), which must not
        // contain a multiple of 2^32.
        const u64 v = n + ((u64{1} << 31) - bound);
        out = (static_cast<u32>(ey + 126) << 23) + static_cast<u32>(v >> 32);
        return static_cast<u32>(v) < static_cast<u32>(-static_cast<i32>(2 * bound));
    }
    // Subnormal: units of 2^-149, the result is n / 2^d rounded, d in
    // [33, 56].  With v = n - bound + 2^(d-1), it is floor(v / 2^d) unless
    // floor((v + 2 bound) / 2^d) differs; both come from high words, as
    // d > 32 and 2^(d-1) is a multiple of 2^32 (n + bound + 2^(d-1) < 2^64).
    const unsigned dh = static_cast<unsigned>(-94 - ey) - 32;  // in [1, 24]
    const u32 half = u32{1} << (dh - 1);
    const u32 low_end = (static_cast<u32>((n - bound) >> 32) + half) >> dh;
    const u32 high_end = (static_cast<u32>((n + bound) >> 32) + half) >> dh;
    out = low_end;
    return low_end == high_end;
}

}  // namespace exp2f_integer
}  // namespace

// The exact steps, to which fixed_point leaves the arguments it cannot
// decide; they use the products, the split and the table above.
#include "integer/binary64_emulation.h"
