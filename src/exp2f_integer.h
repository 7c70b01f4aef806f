// exp2f_integer.h - the main path of exp2f in integer arithmetic, for
// targets without floating-point hardware.  Included by s_exp2f.cpp after
// its constants and table, which it uses as they stand.
//
// On such a target every binary32 or binary64 operation of the main path
// would be a call of a general software floating-point routine, which
// unpacks, classifies, aligns, rounds and repacks its operands on every
// call.  Here each operation is carried out once, on unpacked integers, and
// rounded exactly as IEEE 754 binary64 (or binary32) rounds to nearest, ties
// to even, specialised to the operands that the main path can produce:
//
//   - The reduction is done on the fields of x: m = round(16x) ties to even
//     and z = x - m/16, both exact, as the binary32 sums produce them.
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
//
// Rounding uses the usual jamming argument: bits shifted out below the
// rounding position are ORed into the lowest kept bit ("sticky"), at least
// two places below the rounding bit, which changes neither the rounded value
// nor the tie detection.
//
// The results equal the floating-point evaluation's bit for bit; both are
// checked over all 2^32 arguments.
#pragma once

#include <bit>
#include <cstdint>

namespace {
namespace exp2f_integer {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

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
    const u64 b = std::bit_cast<u64>(d);
    return {(b & 0xFFFFFFFFFFFFFull) | 1ull << 52, static_cast<int>(b >> 52) - 1075};
}

constexpr F24 unpack(float f) {  // positive normal f
    const u32 b = std::bit_cast<u32>(f);
    return {(b & 0x7FFFFF) | 0x800000u, static_cast<int>(b >> 23) - 150};
}

constexpr F64 widen(F24 f) { return {u64{f.m} << 29, f.e - 29}; }

// The full 64-bit product of two 32-bit words.  ARMv6-M (Cortex-M0/M0+/M1)
// and ARMv8-M Baseline have only a 32 x 32 -> 32-bit multiply, and the
// compiler would call its general 64 x 64-bit routine; there four
// 16 x 16-bit products are cheaper (EXP2F_NARROW_MULTIPLY, which the tests
// also set on the host).
#ifndef EXP2F_NARROW_MULTIPLY
#if defined(__ARM_ARCH_6M__) || defined(__ARM_ARCH_8M_BASE__)
#define EXP2F_NARROW_MULTIPLY 1
#else
#define EXP2F_NARROW_MULTIPLY 0
#endif
#endif

constexpr u64 mul32(u32 a, u32 b) {
#if EXP2F_NARROW_MULTIPLY
    const u32 al = a & 0xFFFF, ah = a >> 16, bl = b & 0xFFFF, bh = b >> 16;
    const u32 ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
    const u32 t = lh + (ll >> 16);       // < 2^32
    const u32 t2 = hl + (t & 0xFFFF);    // < 2^32
    return (u64{hh + (t >> 16) + (t2 >> 16)} << 32) | ((t2 << 16) | (ll & 0xFFFF));
#else
    return u64{a} * b;
#endif
}

// v / 2^n rounded to the nearest integer, ties to even; 1 <= n <= 63 and
// v + 2^n < 2^64.  (Adding 2^(n-1) - 1 plus the lowest kept bit carries
// into the kept bits exactly when the rest is above one half, or is one
// half and the kept part is odd.)
constexpr u64 round_shift(u64 v, unsigned n) {
    return (v + ((u64{1} << (n - 1)) - 1) + ((v >> n) & 1)) >> n;
}

constexpr u32 round_shift(u32 v, unsigned n) {  // v + 2^n < 2^32
    return (v + ((u32{1} << (n - 1)) - 1) + ((v >> n) & 1)) >> n;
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
    const u64 p00 = mul32(a0, b0), p01 = mul32(a0, b1), p10 = mul32(a1, b0), p11 = mul32(a1, b1);
    const u64 mid = p01 + p10 + (p00 >> 32);  // < 2^55
    const u64 hi = p11 + (mid >> 32);         // product = hi 2^64 + lo, in [2^104, 2^106)
    const u64 lo = (mid << 32) | (p00 & 0xFFFFFFFFu);
    const u64 x = (hi << 21) | (lo >> 43) | ((lo & ((u64{1} << 43) - 1)) != 0);
    return round_normal(x, a.e + b.e + 43);
}

// a * z rounded to binary64, for a 24-bit z: a 77-bit product from two
// 32 x 32 -> 64-bit products.
constexpr F64 mul(F64 a, F24 z) {
    const u64 p0 = mul32(static_cast<u32>(a.m), z.m);
    const u64 p1 = mul32(static_cast<u32>(a.m >> 32), z.m) + (p0 >> 32);  // product = p1 2^32 + low word of p0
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

// The significand, exponent and sign of a binary32 constant.
constexpr F64 c1 = widen(unpack(exp2f_c1));
constexpr F24 c2 = unpack(exp2f_c2);
constexpr F64 c3 = widen(unpack(exp2f_c3));
constexpr F24 c4 = unpack(exp2f_c4);

constexpr F64 unpack_entry(int i) { return unpack(exp2f_table[i]); }
constexpr F64 table[16] = {
    unpack_entry(0),  unpack_entry(1),  unpack_entry(2),  unpack_entry(3),
    unpack_entry(4),  unpack_entry(5),  unpack_entry(6),  unpack_entry(7),
    unpack_entry(8),  unpack_entry(9),  unpack_entry(10), unpack_entry(11),
    unpack_entry(12), unpack_entry(13), unpack_entry(14), unpack_entry(15),
};

// The main path for the argument pattern ix (2^-25 < |x| < 128 or
// -150 < x <= -128); returns the result's pattern.
inline u32 main_path(u32 ix) {
    // Step 2: x = +-mx 2^(ex - 150), so 16|x| = mx 2^-sh with sh in [12, 44].
    const u32 ex = (ix >> 23) & 0xFF;
    const u32 mx = (ix & 0x7FFFFF) | 0x800000u;
    const bool xneg = (ix >> 31) != 0;
    const unsigned sh = 146 - ex;
    u32 mabs = 0;   // |m| = round(16|x|), ties to even
    std::int32_t zi;     // z = sign(x) zi 2^(ex - 150), exactly x - m/16
    if (sh < 25) {  // otherwise 16|x| < 1/2 and m = 0
        mabs = round_shift(mx, sh);
        zi = static_cast<std::int32_t>(mx) - static_cast<std::int32_t>(mabs << sh);
    } else {
        zi = static_cast<std::int32_t>(mx);
    }
    const std::int32_t m = xneg ? -static_cast<std::int32_t>(mabs) : static_cast<std::int32_t>(mabs);
    const int k = (m + 8) >> 4;  // floor((m + 8)/16): 2^x = 2^k 2^(j/16) 2^z
    const F64 s = table[(m + 8) & 15];

    // Step 3 in binary64, with sgn the sign of z (and of u, p, w and b).
    F64 r = s;
    if (zi != 0) {
        const bool sgn = xneg != (zi < 0);
        const u32 za = static_cast<u32>(zi < 0 ? -zi : zi);
        const int lz = std::countl_zero(za) - 8;
        const F24 z = {za << lz, static_cast<int>(ex) - 150 - lz};

        const F64 u = mul(s, z);                                   // s z
        const F64 p1 = add_small(c1, mul32(z.m, c2.m), z.e + c2.e, sgn);  // c1 + z c2 (product exact)
        const F64 p = mul(p1, u);                                  // (c1 + z c2) u
        const F64 a = add_small(s, p.m, p.e, sgn);                 // s + p
        u64 zz = mul32(z.m, z.m);                                   // z z, exact, in [2^46, 2^48)
        int zze = 2 * z.e;
        const int nz = zz >= u64{1} << 47 ? 5 : 6;
        zz <<= nz;
        zze -= nz;
        const F64 w = mul(F64{zz, zze}, u);                        // (z z) u
        const F64 q = add_small(c3, mul32(z.m, c4.m), z.e + c4.e, sgn);  // c3 + z c4 (product exact)
        const F64 b = mul(w, q);                                   // w q
        r = add_small(a, b.m, b.e, sgn);                           // a + b
    }

    // Step 4: y = r 2^k rounded to binary32; the exponent of y is 52 + r.e + k.
    const int ey = 52 + r.e + k;
    if (ey >= -126)  // normal: a carry out of the significand bumps the exponent
        return (static_cast<u32>(ey + 126) << 23) + static_cast<u32>(round_shift(r.m, 29));
    return static_cast<u32>(round_shift(r.m, static_cast<unsigned>(-(r.e + k + 149))));  // subnormal, units of 2^-149
}

}  // namespace exp2f_integer
}  // namespace
