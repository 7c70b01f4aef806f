// exp2f_constants.h - the reduction constant, the polynomial, the table and
// the binary64 evaluation of exp2f, shared by the scalar routine
// (s_exp2f.cpp) and the batch routines (exp2f_array*.cpp), so that both
// compute with the same values in the same association.  Everything here
// has internal linkage in each file that includes it, so code compiled for
// one instruction set is never shared with another file's.
#pragma once

// Only what the compiler itself provides: the library builds freestanding,
// with no C++ standard library (bare-metal toolchains ship none).
#include <stddef.h>
#include <stdint.h>

namespace {

// 1.5 * 2^19 = 786432 (0x49400000).  Adding it rounds to a multiple of 1/16
// and puts m = round(16x) in the low bits of the sum's pattern.
constexpr float exp2f_shift = 0x1.8p19f;

// Polynomial 2^z ~ 1 + c1 z + c2 z^2 + c3 z^3 + c4 z^4 on |z| <= 1/32.
// binary32 values, near (ln 2)^n / n!, used exactly widened to binary64.
constexpr float exp2f_c1 = 0x1.62e43p-1f;   // 0x3F317218 = 0.693147182464599609375
constexpr float exp2f_c2 = 0x1.ebfbep-3f;   // 0x3E75FDF0 = 0.2402265071868896484375
constexpr float exp2f_c3 = 0x1.c6b348p-5f;  // 0x3D6359A4 = 0.05550540983676910400390625
constexpr float exp2f_c4 = 0x1.3b2c9cp-7f;  // 0x3C1D964E = 0.00961835496127605438232421875

// exp2f_table[i] = 2^((i - 8)/16) rounded to the nearest binary64 value.
constexpr double exp2f_table[16] = {
    0x1.6a09e667f3bcdp-1,  //  0: 2^(-8/16)  0x3FE6A09E667F3BCD
    0x1.7a11473eb0187p-1,  //  1: 2^(-7/16)  0x3FE7A11473EB0187
    0x1.8ace5422aa0dbp-1,  //  2: 2^(-6/16)  0x3FE8ACE5422AA0DB
    0x1.9c49182a3f090p-1,  //  3: 2^(-5/16)  0x3FE9C49182A3F090
    0x1.ae89f995ad3adp-1,  //  4: 2^(-4/16)  0x3FEAE89F995AD3AD
    0x1.c199bdd85529cp-1,  //  5: 2^(-3/16)  0x3FEC199BDD85529C
    0x1.d5818dcfba487p-1,  //  6: 2^(-2/16)  0x3FED5818DCFBA487
    0x1.ea4afa2a490dap-1,  //  7: 2^(-1/16)  0x3FEEA4AFA2A490DA
    0x1.0000000000000p+0,  //  8: 2^0        0x3FF0000000000000
    0x1.0b5586cf9890fp+0,  //  9: 2^(1/16)   0x3FF0B5586CF9890F
    0x1.172b83c7d517bp+0,  // 10: 2^(2/16)   0x3FF172B83C7D517B
    0x1.2387a6e756238p+0,  // 11: 2^(3/16)   0x3FF2387A6E756238
    0x1.306fe0a31b715p+0,  // 12: 2^(4/16)   0x3FF306FE0A31B715
    0x1.3dea64c123422p+0,  // 13: 2^(5/16)   0x3FF3DEA64C123422
    0x1.4bfdad5362a27p+0,  // 14: 2^(6/16)   0x3FF4BFDAD5362A27
    0x1.5ab07dd485429p+0,  // 15: 2^(7/16)   0x3FF5AB07DD485429
};

// The table entry for t = x + exp2f_shift, scaled by 2^k, as one integer
// addition: its pattern is
//
//     exp2f_scaled_table[pattern(t) & 15] + (pattern(t) << 48)
//
// in wrapping 64-bit arithmetic (pattern(t) zero-extended).  Why: the
// pattern of t is 0x49400000 + m, so its low four bits n are m mod 16 and
// the entry of step 2 is exp2f_table[(n + 8) & 15].  With c = pattern(t) + 8,
// c >> 4 = 0x494000 + k and 0x494000 is a multiple of 2^12, so
// (c >> 4) << 52 = (k mod 2^12) << 52, and adding that to a binary64 pattern
// adds k to its exponent field: for -150 <= k <= 128 the result is exactly
// the entry times 2^k, a normal binary64 value (between 2^-151 and 2^129).
// Since c = 16 (c >> 4) + (c & 15), (c >> 4) << 52 = (c << 48) - ((c & 15) << 48)
// = (pattern(t) << 48) + (8 << 48) - (((n + 8) & 15) << 48), and the last
// two terms depend on n alone, so they are folded into the table here.
struct exp2f_words16 {
    uint64_t w[16];
    constexpr uint64_t operator[](size_t i) const { return w[i]; }
    constexpr const uint64_t* data() const { return w; }
};
constexpr exp2f_words16 exp2f_scaled_table = [] {
    exp2f_words16 bits{};
    for (unsigned n = 0; n < 16; ++n) {
        const unsigned i = (n + 8) & 15;
        bits.w[n] = __builtin_bit_cast(uint64_t, exp2f_table[i]) - (uint64_t{i} << 48) + (uint64_t{8} << 48);
    }
    return bits;
}();

// Step 3 of the method, s + u (c1 + z c2) + (z z u) (c3 + z c4) with
// u = s z, one rounding per operation in exactly this association (the
// library compiles it with -ffp-contract=off, so nothing is fused).  V is
// double in the scalar routine, and a vector of doubles (GCC and Clang
// vector types, whose operators act lane by lane and take a double as a
// vector of copies) in the batch routines, so that every lane carries out
// the scalar routine's operations.
template <class V>
inline V exp2f_evaluate(V s, V z) {
    const V u = s * z;
    V p = z * static_cast<double>(exp2f_c2);
    p = p + static_cast<double>(exp2f_c1);
    p = p * u;
    const V a = p + s;
    V w = z * z;
    w = w * u;
    V q = z * static_cast<double>(exp2f_c4);
    q = q + static_cast<double>(exp2f_c3);
    const V b = w * q;
    return a + b;
}

}  // namespace
