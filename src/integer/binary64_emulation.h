/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// binary64_emulation.h - the second stage of the integer evaluation of
// exp2f's main path: the binary64 steps of the method (s_exp2f.cpp, whose
// step numbers these are) emulated exactly on unpacked integers, for the
// arguments whose rounding the fixed-point stage cannot decide.  Included
// at the end of integer/fixed_point.h, whose products, split of x and
// table it uses.
//
// Why the steps below give the binary64 result of every operation
//   - The reduction is done on the fields of x (split_fields): m =
//     round(16x) ties to even and z = x - m/16, both exact, as the binary32
//     sums produce them.
//   - z has at most 24 significant bits and so do c1..c4, so z*c2, z*c4
//     and z*z are exact in binary64 (48-bit products) and are not rounded.
//   - The four sums add a small term to a large positive one,
//     |small| < large/16 (c1 + z c2, c3 + z c4, s + p, a + b; see the
//     bounds at add_small), so the result is positive and within one binade
//     of the large term.
//   - All other values are normal binary64 values: no zeros (z = 0 is
//     handled first: then every term but s vanishes and r = s exactly), no
//     subnormals, infinities or NaNs.
//   - The scaling by 2^k is exact and folds into the final rounding to
//     binary32, which forms subnormal results like the binary64-to-binary32
//     conversion does.
//   Rounding uses the usual jamming argument: bits shifted out below the
//   rounding position are ORed into the lowest kept bit ("sticky"), at least
//   two places below the rounding bit, which changes neither the rounded
//   value nor the tie detection.
#pragma once

namespace {
namespace exp2f_integer {

constexpr F64 widen(F24 f) { return {u64{f.m} << 29, f.e - 29}; }

// v / 2^n rounded to the nearest integer, ties to even, as round_shift for
// words; 1 <= n <= 63 and v + 2^n < 2^64.
constexpr u64 round_shift(u64 v, unsigned n) {
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): every caller keeps 1 <= n <= 63 (for subnormal results n = -97 - ey with -151 <= ey < -126), which the analyser cannot follow
    return (v + ((u64{1} << (n - 1)) - 1) + ((v >> n) & 1)) >> n;
}

// X * 2^e rounded to binary64, for X in [2^61, 2^63) with its lowest bit
// jammed.  The two shift counts are constants, as 64-bit shifts by a
// variable count are long sequences on 32-bit processors.
constexpr F64 round_normal(u64 x, int e) {
    u64 m;
    if (x >= u64{1} << 62) {
        m = round_shift(x, 10);
        e += 10;
    } else {
        m = round_shift(x, 9);
        e += 9;
    }
    if (m == u64{1} << 53) {  // rounded up into the next binade
        m >>= 1;
        ++e;
    }
    return {m, e};
}

// a * b rounded to binary64.  The 106-bit product of the significands is
// formed from four 32 x 32 -> 64-bit products; its top 63 bits, jammed
// with the rest, are rounded.
constexpr F64 mul(F64 a, F64 b) {
    const u32 a0 = static_cast<u32>(a.m), a1 = static_cast<u32>(a.m >> 32);
    const u32 b0 = static_cast<u32>(b.m), b1 = static_cast<u32>(b.m >> 32);
    const u64 p00 = product::mul32(a0, b0), p01 = product::mul32(a0, b1), p10 = product::mul32(a1, b0),
              p11 = product::mul32(a1, b1);
    const u64 mid = p01 + p10 + (p00 >> 32);  // < 2^55
    const u64 hi = p11 + (mid >> 32);         // product = hi 2^64 + lo, in [2^104, 2^106)
    const u64 lo = (mid << 32) | (p00 & 0xFFFFFFFFu);
    const u64 x = (hi << 21) | (lo >> 43) | ((lo & ((u64{1} << 43) - 1)) != 0);
    return round_normal(x, a.e + b.e + 43);
}

// a * z rounded to binary64, for a 24-bit z: a 77-bit product from two
// 32 x 32 -> 64-bit products.
constexpr F64 mul(F64 a, F24 z) {
    const u64 p0 = product::mul32(static_cast<u32>(a.m), z.m);
    const u64 p1 = product::mul32(static_cast<u32>(a.m >> 32), z.m) + (p0 >> 32);  // product = p1 2^32 + low word of p0
    const u64 x = (p1 << 18) | ((p0 & 0xFFFFFFFFu) >> 14) | ((p0 & 0x3FFF) != 0);
    return round_normal(x, a.e + z.e + 14);
}

// big + small or big - small (neg) rounded to binary64, where small is
// s 2^se with s < 2^53 and |small| < big/16.  The terms are aligned with 9
// guard bits below big's significand; the sum lies in (big 15/16, big 17/16),
// so at most one bit of renormalisation follows.
//   c1 + z c2:  |z c2| <= 2^-5 * 0.241   < 0.694 / 16
//   c3 + z c4:  |z c4| <= 2^-5 * 0.0097  < 0.0555 / 16
//   s + p:      |p| <= 0.701 * 1.36/32   < 0.707 / 16
//   a + b:      |b| <= 2^-10 * 0.043 * 0.056, far below a > 0.67
constexpr F64 add_small(F64 big, u64 s, int se, bool neg) {
    const u64 bg = big.m << 9;
    const int sh = big.e - 9 - se;  // right shift that aligns small with bg
    u64 sg;
    if (sh <= 0)
        sg = s << -sh;  // < bg / 16: no overflow
    else if (sh < 64)
        sg = (s >> sh) | ((s << (64 - sh)) != 0);
    else
        sg = s != 0;
    const u64 r = neg ? bg - sg : bg + sg;  // in [2^60, 2^63)
    if (r >= u64{1} << 61) return round_normal(r, big.e - 9);
    return round_normal(r << 1, big.e - 10);  // the jammed bit moves up one place
}

// The significand and exponent of each binary32 coefficient, c1 and c3
// widened to binary64 as the sums take them.
constexpr F64 c1 = widen(unpack(exp2f_c1));
constexpr F24 c2 = unpack(exp2f_c2);
constexpr F64 c3 = widen(unpack(exp2f_c3));
constexpr F24 c4 = unpack(exp2f_c4);

// Table entry i as a binary64 value m 2^e, from s 2^55.
constexpr F64 entry(u32 i) {
    const u64 s = poly[i].s;
    if (s >= u64{1} << 55) return {s >> 3, -52};
    return {s >> 2, -53};
}

// The main path for the argument pattern ix (2^-25 < |x| < 128 or
// -150 < x <= -128), every binary64 step carried out exactly; returns the
// result's pattern.
[[gnu::noinline, gnu::cold]] u32 exact_main_path(u32 ix) {
    // Steps 2 and 3, on the fields: x = m/16 + z, z = sign(x) zi 2^ez.
    const Split x = split_fields(ix);
    const int k = (x.m + 8) >> 4;  // floor((m + 8)/16): 2^x = 2^k 2^(j/16) 2^z
    const F64 s = entry(static_cast<u32>(x.m + 8) & 15);

    // Step 4 in binary64, with sgn the sign of z (and of u, p, w and b).
    F64 r = s;
    if (x.zi != 0) {
        const bool sgn = x.neg != (x.zi < 0);
        const u32 za = static_cast<u32>(x.zi < 0 ? -x.zi : x.zi);
        const int lz = __builtin_clz(za) - 8;
        const F24 z = {za << lz, x.ez - lz};

        const F64 u = mul(s, z);                                                   // s z
        const F64 p1 = add_small(c1, product::mul32(z.m, c2.m), z.e + c2.e, sgn);  // c1 + z c2 (product exact)
        const F64 p = mul(p1, u);                                                  // (c1 + z c2) u
        const F64 a = add_small(s, p.m, p.e, sgn);                                 // s + p
        u64 zz = product::mul32(z.m, z.m);                                         // z z, exact, in [2^46, 2^48)
        int zze = 2 * z.e;
        const int nz = zz >= u64{1} << 47 ? 5 : 6;
        zz <<= nz;
        zze -= nz;
        const F64 w = mul(F64{zz, zze}, u);                                       // (z z) u
        const F64 q = add_small(c3, product::mul32(z.m, c4.m), z.e + c4.e, sgn);  // c3 + z c4 (product exact)
        const F64 b = mul(w, q);                                                  // w q
        r = add_small(a, b.m, b.e, sgn);                                          // a + b
    }

    // Step 5: y = r 2^k rounded to binary32; the exponent of y is 52 + r.e + k.
    const int ey = 52 + r.e + k;
    if (ey >= -126)  // normal: a carry out of the significand bumps the exponent
        return (static_cast<u32>(ey + 126) << 23) + static_cast<u32>(round_shift(r.m, 29));
    return static_cast<u32>(round_shift(r.m, static_cast<unsigned>(-(r.e + k + 149))));  // subnormal, units of 2^-149
}

}  // namespace exp2f_integer
}  // namespace
