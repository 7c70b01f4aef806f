// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exact.cpp - see exact.h.
//
// The fast evaluation.  For -200 <= x < 128 write 256 x = n + 256 r with n
// the nearest integer and |r| <= 1/512 (x * 256, its rounding and r are
// exact in binary64), and n = 256 q + i with 0 <= i < 256.  Then
//   2^x = 2^q * 2^(i/256) * 2^r,
// 2^(i/256) is a double-double table entry (MPFR, relative error below
// 2^-106), and 2^r = sum (r ln 2)^k / k! for k = 0 .. 9: the terms of degree
// 5 to 9 in binary64 (together below 2^-54.5, so their rounding errors stay
// below 2^-105 of the result) and a Horner scheme in double-double for
// degrees 4 down to 0 (each step at most 2^-104 relative; the added term
// dominates the product by a factor of over 700, so there is no
// cancellation).  The truncated series is short by less than 2^-117.  In
// all, 2^x is obtained with a relative error below 2^-99, which is below
// 2^-75 in units of 2^u (the scaled value is below 2^24).  The bound used,
// tol = 2^-56, leaves a factor of 2^19.  For |x| < 2^-20 a short series
// in x ln 2 is used instead, with a bound relative to 2^x - 1 (below).  For
// x < -200, E / 2^u = 2^(x + 149)
// is below 2^-51 and is taken as 0 with that as its bound.
//
// The arithmetic is compiled without contraction (-ffp-contract=off), as
// the error-free transformations below need.
#include "exact.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <string_view>

namespace exp2f_exact {
namespace {

struct DD {
    double hi, lo;
};

inline DD two_sum(double a, double b) {
    const double s = a + b, bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}
inline DD fast_two_sum(double a, double b) {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}
inline void split(double a, double& h, double& l) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    h = c - (c - a);
    l = a - h;
}
inline DD two_prod(double a, double b) {
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}
inline DD mul(DD a, double b) {
    const DD p = two_prod(a.hi, b);
    return fast_two_sum(p.hi, p.lo + a.lo * b);
}
inline DD mul(DD a, DD b) {
    const DD p = two_prod(a.hi, b.hi);
    return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}
inline DD add(DD a, DD b) {
    const DD s = two_sum(a.hi, b.hi);
    return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

struct Tables {
    DD pow2[256];    // 2^(i/256)
    DD coef[5];      // (ln 2)^k / k!, k = 0 .. 4
    double tail[5];  // k = 5 .. 9
    Tables() {
        mpfr_t v, w;
        mpfr_init2(v, 256);
        mpfr_init2(w, 256);
        auto to_dd = [&](DD& d) {
            d.hi = mpfr_get_d(v, MPFR_RNDN);
            mpfr_sub_d(w, v, d.hi, MPFR_RNDN);
            d.lo = mpfr_get_d(w, MPFR_RNDN);
        };
        for (int i = 0; i < 256; ++i) {
            mpfr_set_si_2exp(w, i, -8, MPFR_RNDN);
            mpfr_exp2(v, w, MPFR_RNDN);
            to_dd(pow2[i]);
        }
        mpfr_set_ui(v, 1, MPFR_RNDN);
        mpfr_const_log2(w, MPFR_RNDN);
        mpfr_t ln2;
        mpfr_init2(ln2, 256);
        mpfr_set(ln2, w, MPFR_RNDN);
        for (int k = 0; k < 10; ++k) {
            if (k > 0) {
                mpfr_mul(v, v, ln2, MPFR_RNDN);
                mpfr_div_ui(v, v, static_cast<unsigned long>(k), MPFR_RNDN);
            }
            if (k < 5)
                to_dd(coef[k]);
            else
                tail[k - 5] = mpfr_get_d(v, MPFR_RNDN);
        }
        mpfr_clears(v, w, ln2, static_cast<mpfr_ptr>(nullptr));
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

constexpr double inf = std::numeric_limits<double>::infinity();

bool is_nan_or_inf(std::uint32_t y) { return (y & 0x7F800000u) == 0x7F800000u; }

}  // namespace

int binade(std::uint32_t x) { return static_cast<int>(std::floor(static_cast<double>(std::bit_cast<float>(x)))); }

int ulp_exponent(std::uint32_t x) {
    const double xd = std::bit_cast<float>(x);
    const int e = xd < -200 ? -200 : static_cast<int>(std::floor(xd));
    return std::max(e, -126) - 23;
}

namespace {
// 2^k as a binary64 value, for -1022 <= k <= 1023.
inline double pow2(int k) { return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + k) << 52); }
}  // namespace

Fast fast_value(std::uint32_t x) {
    const int u = ulp_exponent(x);
    const double xd = std::bit_cast<float>(x);
    if (xd < -200) return {0, 0, 0x1p-51, u};
    const Tables& t = tables();
    if ((x & 0x7FFFFFFFu) < 0x35800000u) {  // |x| < 2^-20
        // 2^x = 1 + W, W = w + w^2/2 + w^3/6 + w^4/24 + ..., w = x ln 2 in
        // double-double; the terms from w^5/120 on are below 2^-108 of W.
        // W is kept apart from the 1, to a relative 2^-52 (the rounding of
        // w^2 costs 2^-53 of a term below 2^-21 of W, the others less), so
        // that the error of a result 1, |W| in ulps, is known to within
        // 2^-50 of itself however small it is.
        const DD w = mul(t.coef[1], xd);
        const double w2 = w.hi * w.hi;
        const double W = w.hi + (w.lo + w2 * (0.5 + w.hi * (1.0 / 6 + w.hi * (1.0 / 24))));
        const double scale = pow2(-u);  // 2^23 or 2^24
        return {scale, W * scale, 0x1p-50 * std::fabs(W * scale), u};
    }
    const double x256 = xd * 256;
    const double nd = std::floor(x256 + 0.5);
    const double r = (x256 - nd) * 0x1p-8;
    const long n = static_cast<long>(nd);
    const long q = (n >= 0 ? n : n - 255) / 256;  // floor(n / 256)
    const int i = static_cast<int>(n - 256 * q);

    double tail = t.tail[4];
    for (int k = 3; k >= 0; --k) tail = tail * r + t.tail[k];
    DD p{tail, 0};
    for (int k = 4; k >= 0; --k) p = add(mul(p, r), t.coef[k]);
    const DD m = mul(t.pow2[i], p);
    // Scale by 2^(q - u), which is between 2^-52 and 2^174: exact.
    const double scale = pow2(static_cast<int>(q) - u);
    return {m.hi * scale, m.lo * scale, 0x1p-56, u};
}

// hi + lo need not be normalised (|x| < 2^-20 keeps hi = 2^23 or 2^24 and
// |lo| < 12), but hi - n is exact for an integer n near hi + lo, and the
// rest costs at most 2^-53 of |lo| and of the result in each rounding.
bool fast_rounded(const Fast& v, std::uint32_t& bits) {
    const double n = std::nearbyint(v.hi + v.lo);
    const double d = std::fabs((v.hi - n) + v.lo);
    if (!(d < 0.5 - v.tol - 0x1p-50 * (1 + std::fabs(v.lo)))) return false;
    bits = std::bit_cast<std::uint32_t>(static_cast<float>(n * pow2(v.u)));  // exact
    return true;
}

Error fast_error(const Fast& v, std::uint32_t y) {
    if (is_nan_or_inf(y)) return {inf, 0};
    const double ys = static_cast<double>(std::bit_cast<float>(y)) * pow2(-v.u);  // exact
    const DD d = two_sum(ys, -v.hi);
    const double e = std::fabs(d.hi + (d.lo - v.lo));
    return {e, v.tol + 0x1p-50 * (e + std::fabs(v.lo))};
}

int fast_bucket(const Error& e) {
    if (std::isinf(e.value)) return bound_count;
    for (int k = 0; k < bound_count; ++k) {
        const double b = static_cast<double>(bucket_bounds[k].num) / bucket_bounds[k].den;
        if (std::fabs(e.value - b) <= e.margin + 0x1p-50 * b) return -1;
        if (e.value < b) return k;
    }
    return bound_count;
}

// ---------------------------------------------------------------------------

Mpfr::Mpfr() {
    mpfr_inits2(64, arg_, elo_, ehi_, ys_, dlo_, dhi_, lo_, hi_, t_, alo_, ahi_, aarg_, ays_,
                static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(r24_, 24);
    tables();  // the fast path's tables are built under MPFR too; build them once here
}

Mpfr::~Mpfr() {
    mpfr_clears(arg_, elo_, ehi_, ys_, dlo_, dhi_, lo_, hi_, t_, alo_, ahi_, aarg_, ays_, r24_,
                static_cast<mpfr_ptr>(nullptr));
}

std::uint32_t Mpfr::rounded(std::uint32_t x) {
    mpfr_set_prec(arg_, 32);
    mpfr_set_flt(arg_, std::bit_cast<float>(x), MPFR_RNDN);  // exact
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-148);
    mpfr_set_emax(128);
    int inex = mpfr_exp2(r24_, arg_, MPFR_RNDN);
    inex = mpfr_check_range(r24_, inex, MPFR_RNDN);
    mpfr_subnormalize(r24_, inex, MPFR_RNDN);
    const float f = mpfr_get_flt(r24_, MPFR_RNDN);  // exact: r24_ is a binary32 value
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return std::bit_cast<std::uint32_t>(f);
}

bool Mpfr::enclose(std::uint32_t x, std::uint32_t y, mpfr_prec_t prec) {
    const int u = ulp_exponent(x);
    mpfr_set_prec(arg_, 256);
    mpfr_set_flt(arg_, std::bit_cast<float>(x), MPFR_RNDN);
    mpfr_sub_si(arg_, arg_, u, MPFR_RNDN);  // x - u, exact at 256 bits
    mpfr_set_prec(elo_, prec);
    mpfr_set_prec(ehi_, prec);
    const int il = mpfr_exp2(elo_, arg_, MPFR_RNDD);
    const int ih = mpfr_exp2(ehi_, arg_, MPFR_RNDU);
    mpfr_set_prec(ys_, 32);
    mpfr_set_flt(ys_, std::bit_cast<float>(y), MPFR_RNDN);
    mpfr_mul_2si(ys_, ys_, -u, MPFR_RNDN);  // exact
    const mpfr_prec_t wide = prec + 320;    // the differences below are exact
    mpfr_set_prec(dlo_, wide);
    mpfr_set_prec(dhi_, wide);
    mpfr_set_prec(lo_, wide);
    mpfr_set_prec(hi_, wide);
    mpfr_sub(dlo_, ys_, ehi_, MPFR_RNDD);
    mpfr_sub(dhi_, ys_, elo_, MPFR_RNDU);
    if (mpfr_sgn(dlo_) >= 0) {
        mpfr_set(lo_, dlo_, MPFR_RNDN);
        mpfr_set(hi_, dhi_, MPFR_RNDN);
    } else if (mpfr_sgn(dhi_) <= 0) {
        mpfr_neg(lo_, dhi_, MPFR_RNDN);
        mpfr_neg(hi_, dlo_, MPFR_RNDN);
    } else {
        mpfr_set_zero(lo_, 1);
        mpfr_neg(dlo_, dlo_, MPFR_RNDN);
        mpfr_max(hi_, dlo_, dhi_, MPFR_RNDN);
    }
    mpfr_abs(lo_, lo_, MPFR_RNDN);  // +0, not the -0 of a rounding downwards
    return il == 0 && ih == 0;
}

namespace {
[[noreturn]] void precision_exhausted(std::uint32_t x, std::uint32_t y) {
    std::fprintf(stderr, "exp2f: cannot decide the error of 0x%08x for x = 0x%08x at 4096 bits\n", y, x);
    std::abort();
}
}  // namespace

int Mpfr::compare(std::uint32_t x, std::uint32_t y, unsigned num, unsigned den) {
    if (is_nan_or_inf(y)) return 1;
    for (mpfr_prec_t prec = 128; prec <= 4096; prec *= 2) {
        const bool exact = enclose(x, y, prec);
        mpfr_set_prec(t_, prec + 360);
        mpfr_mul_ui(t_, lo_, den, MPFR_RNDN);  // exact
        const int slo = mpfr_cmp_ui(t_, num);
        if (exact || slo > 0) return slo;
        mpfr_mul_ui(t_, hi_, den, MPFR_RNDN);
        if (mpfr_cmp_ui(t_, num) < 0) return -1;
    }
    precision_exhausted(x, y);
}

double Mpfr::error(std::uint32_t x, std::uint32_t y) {
    if (is_nan_or_inf(y)) return inf;
    enclose(x, y, 128);
    return mpfr_get_d(hi_, MPFR_RNDN);
}

int Mpfr::bucket(std::uint32_t x, std::uint32_t y) {
    if (is_nan_or_inf(y)) return bound_count;
    const double e = error(x, y);
    for (int k = 0; k < bound_count; ++k) {
        const Bound& b = bucket_bounds[k];
        const double bd = static_cast<double>(b.num) / b.den;
        const bool at_most = std::fabs(e - bd) <= 0x1p-40 * bd ? compare(x, y, b.num, b.den) <= 0 : e < bd;
        if (at_most) return k;
    }
    return bound_count;
}

std::string Mpfr::error_text(std::uint32_t x, std::uint32_t y, int digits) {
    if (is_nan_or_inf(y)) return "inf";
    // lo_ and hi_ in decimal, each as long as it takes.
    auto text = [digits](mpfr_srcptr v) {
        char* p = nullptr;
        if (mpfr_asprintf(&p, "%.*Rg", digits, v) < 0) throw std::bad_alloc();
        std::string t(p);
        mpfr_free_str(p);
        return t;
    };
    for (mpfr_prec_t prec = 256; prec <= 4096; prec *= 2) {
        const bool exact = enclose(x, y, prec);
        std::string out = text(lo_);
        if (exact || out == text(hi_)) return out;
        // A zero result for x below about -2^30: the error, 2^(x + 149), is
        // beyond MPFR's exponent range.
        if (mpfr_zero_p(lo_) && mpfr_cmp_ui_2exp(hi_, 1, -10000) < 0) return "<2^-10000";
    }
    precision_exhausted(x, y);
}

int Mpfr::compare_errors(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
    const bool inf1 = is_nan_or_inf(y1), inf2 = is_nan_or_inf(y2);
    if (inf1 || inf2) return inf1 - inf2;
    // Zero results far below the underflow threshold: the error is
    // 2^(x + 149), which grows with x (and may be beyond MPFR's range).
    const float x1f = std::bit_cast<float>(x1), x2f = std::bit_cast<float>(x2);
    if ((y1 | y2) == 0 && x1f < -200 && x2f < -200) return (x1f > x2f) - (x1f < x2f);
    for (mpfr_prec_t prec = 128; prec <= 4096; prec *= 2) {
        const bool exact1 = enclose(x1, y1, prec);
        for (mpfr_ptr p : {alo_, ahi_, aarg_, ays_}) mpfr_set_prec(p, prec + 360);
        mpfr_set(alo_, lo_, MPFR_RNDN);
        mpfr_set(ahi_, hi_, MPFR_RNDN);
        mpfr_set(aarg_, arg_, MPFR_RNDN);
        mpfr_set(ays_, ys_, MPFR_RNDN);
        const bool exact2 = enclose(x2, y2, prec);
        // The error is a function of x - u and y / 2^u alone; the same pair
        // is the same error (x and x + 1 in one binade, for example).
        if (mpfr_equal_p(aarg_, arg_) && mpfr_equal_p(ays_, ys_)) return 0;
        if (exact1 && exact2) return mpfr_cmp(alo_, lo_);
        if (mpfr_cmp(ahi_, lo_) < 0) return -1;
        if (mpfr_cmp(alo_, hi_) > 0) return 1;
    }
    // Distinct pairs whose errors agree to 4000 bits: treated as equal.
    return 0;
}

}  // namespace exp2f_exact
