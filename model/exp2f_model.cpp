// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f_model.cpp - see exp2f_model.h.
//
// The model states the classification by value (x >= 128, x <= -150,
// |x| <= 2^-25) rather than by pattern, and derives the table index and the
// scale from m = 16 (t - 786432) by integer arithmetic (k = floor((m + 8)/16),
// j = m - 16k) rather than from the pattern of t: the production code's bit
// manipulations are checked, not copied.
#include "exp2f_model.h"

#include <mpfr.h>

namespace exp2f_model {
namespace {

constexpr mpfr_exp_t binary64_emin = -1073, binary64_emax = 1024;
constexpr mpfr_exp_t binary32_emin = -148, binary32_emax = 128;

// One binary32 (24-bit) or binary64 (53-bit) MPFR variable.
struct Num {
    mpfr_t v;
    explicit Num(mpfr_prec_t prec) { mpfr_init2(v, prec); }
    ~Num() { mpfr_clear(v); }
    Num(const Num&) = delete;
    Num& operator=(const Num&) = delete;
    operator mpfr_ptr() { return v; }
};

// Completes a rounding to binary64: the operation was carried out in the
// binary64 exponent range; subnormalize.
void finish64(Num& r, int inex) { mpfr_subnormalize(r, inex, MPFR_RNDN); }

// Completes a rounding to binary32: the operation was carried out at 24 bits
// in the wider range; bring it into the binary32 range with overflow and
// subnormals, taking the first rounding's direction into account so that the
// result is rounded once.
void finish32(Num& r, int inex) {
    mpfr_set_emin(binary32_emin);
    mpfr_set_emax(binary32_emax);
    inex = mpfr_check_range(r, inex, MPFR_RNDN);
    mpfr_subnormalize(r, inex, MPFR_RNDN);
    mpfr_set_emin(binary64_emin);
    mpfr_set_emax(binary64_emax);
}

void add32(Num& r, Num& a, Num& b) { finish32(r, mpfr_add(r, a, b, MPFR_RNDN)); }
void sub32(Num& r, Num& a, Num& b) { finish32(r, mpfr_sub(r, a, b, MPFR_RNDN)); }
void add64(Num& r, Num& a, Num& b) { finish64(r, mpfr_add(r, a, b, MPFR_RNDN)); }
void mul64(Num& r, Num& a, Num& b) { finish64(r, mpfr_mul(r, a, b, MPFR_RNDN)); }

// The exact value of a binary32 pattern.
void decode32(Num& r, std::uint32_t bits) {
    const bool neg = bits >> 31;
    const std::uint32_t e = (bits >> 23) & 0xFF, f = bits & 0x7FFFFF;
    if (e == 0xFF) {
        if (f != 0)
            mpfr_set_nan(r);
        else
            mpfr_set_inf(r, neg ? -1 : 1);
        return;
    }
    if (e == 0)
        mpfr_set_ui_2exp(r, f, -149, MPFR_RNDN);
    else
        mpfr_set_ui_2exp(r, f | 0x800000u, static_cast<mpfr_exp_t>(e) - 150, MPFR_RNDN);
    if (neg) mpfr_neg(r, r, MPFR_RNDN);
}

// The pattern of a value already rounded to binary32.
std::uint32_t encode32(Num& v, Num& tmp) {
    if (mpfr_nan_p(v)) return 0x7FC00000u;
    const std::uint32_t sign = mpfr_signbit(v) ? 0x80000000u : 0;
    if (mpfr_inf_p(v)) return sign | 0x7F800000u;
    if (mpfr_zero_p(v)) return sign;
    mpfr_abs(tmp, v, MPFR_RNDN);
    const mpfr_exp_t e = mpfr_get_exp(v.v);  // |v| = f 2^e, f in [1/2, 1)
    if (e >= -125) {                         // normal: |v| = 1.f 2^(e-1)
        mpfr_mul_2si(tmp, tmp, 24 - e, MPFR_RNDN);
        const auto mant = static_cast<std::uint32_t>(mpfr_get_ui(tmp, MPFR_RNDN));
        return sign | static_cast<std::uint32_t>(e + 126) << 23 | (mant - 0x800000u);
    }
    mpfr_mul_2si(tmp, tmp, 149, MPFR_RNDN);  // subnormal: |v| = n 2^-149
    return sign | static_cast<std::uint32_t>(mpfr_get_ui(tmp, MPFR_RNDN));
}

// Per-thread working set: constants, table and temporaries.
struct Model {
    Num shift{24}, one{24}, c1{53}, c2{53}, c3{53}, c4{53};
    Num two_m25{24}, limit_hi{24}, limit_lo{24};
    Num table[16] = {Num{53}, Num{53}, Num{53}, Num{53}, Num{53}, Num{53}, Num{53}, Num{53},
                     Num{53}, Num{53}, Num{53}, Num{53}, Num{53}, Num{53}, Num{53}, Num{53}};
    Num x{24}, t{24}, m16{24}, z32{24}, res{24}, tmp{64}, mexact{64};
    Num z{53}, s{53}, u{53}, p{53}, a{53}, w{53}, q{53}, b{53}, r{53}, scale{53}, y{53};

    Model() {
        mpfr_set_emin(binary64_emin);
        mpfr_set_emax(binary64_emax);
        mpfr_set_ui_2exp(shift, 3, 18, MPFR_RNDN);  // 1.5 * 2^19
        mpfr_set_ui(one, 1, MPFR_RNDN);
        // The coefficients, exactly as the binary32 values they are.
        mpfr_set_str(c1, "0x1.62e43p-1", 0, MPFR_RNDN);
        mpfr_set_str(c2, "0x1.ebfbep-3", 0, MPFR_RNDN);
        mpfr_set_str(c3, "0x1.c6b348p-5", 0, MPFR_RNDN);
        mpfr_set_str(c4, "0x1.3b2c9cp-7", 0, MPFR_RNDN);
        mpfr_set_ui_2exp(two_m25, 1, -25, MPFR_RNDN);
        mpfr_set_ui(limit_hi, 128, MPFR_RNDN);
        mpfr_set_si(limit_lo, -150, MPFR_RNDN);
        // table[i] = 2^((i - 8)/16), correctly rounded to binary64.
        for (int i = 0; i < 16; ++i) {
            mpfr_set_si_2exp(tmp, i - 8, -4, MPFR_RNDN);
            finish64(table[i], mpfr_exp2(table[i], tmp, MPFR_RNDN));
        }
    }

    std::uint32_t eval(std::uint32_t bits) {
        decode32(x, bits);
        if (mpfr_nan_p(x)) return 0x7FC00000u;
        if (mpfr_inf_p(x)) return mpfr_sgn(x.v) > 0 ? 0x7F800000u : 0;
        if (mpfr_cmp(x, limit_hi) >= 0) return 0x7F800000u;  // overflow
        if (mpfr_cmp(x, limit_lo) <= 0) return 0;            // underflow
        if (mpfr_cmpabs(x, two_m25) <= 0) {                  // x + 1
            add32(res, x, one);
            return encode32(res, tmp);
        }

        add32(t, x, shift);  // t = 786432 + m/16
        sub32(m16, t, shift);
        sub32(z32, x, m16);
        mpfr_mul_2si(mexact, m16, 4, MPFR_RNDN);  // m, exactly
        const long m = mpfr_get_si(mexact, MPFR_RNDN);
        const long k = (m + 8 >= 0) ? (m + 8) / 16 : -((-(m + 8) + 15) / 16);  // floor
        const long j = m - 16 * k;
        mpfr_set_si_2exp(scale, 1, k, MPFR_RNDN);  // 2^k, exact

        mpfr_set(z, z32, MPFR_RNDN);  // exact widening
        mpfr_set(s, table[j + 8], MPFR_RNDN);
        mul64(u, s, z);
        mul64(p, z, c2);
        add64(p, p, c1);
        mul64(p, p, u);
        add64(a, p, s);
        mul64(w, z, z);
        mul64(w, w, u);
        mul64(q, z, c4);
        add64(q, q, c3);
        mul64(b, w, q);
        add64(r, a, b);
        mul64(y, r, scale);
        finish32(res, mpfr_set(res, y, MPFR_RNDN));  // narrowing
        return encode32(res, tmp);
    }
};

}  // namespace

std::uint32_t exp2f_bits(std::uint32_t x) {
    thread_local Model model;
    return model.eval(x);
}

}  // namespace exp2f_model
