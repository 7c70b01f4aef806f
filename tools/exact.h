/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// exact.h - the exact value of 2^x for a binary32 x, to the precision that
// deciding the correct rounding and measuring an error in ulps needs.
//
// Units: for finite x < 128 the exact value E = 2^x lies in the binade
// [2^e, 2^(e+1)) with e = floor(x), and its ulp is 2^u with
// u = max(e, -126) - 23 (2^-149 for subnormal results and below).  Values
// here are scaled by 2^-u, so that the binary32 numbers of the binade are
// the integers 2^23 .. 2^24 and an error in ulps is a plain difference.
//
// Two evaluations:
//   fast  double-double arithmetic with a proven bound on its error; it
//         answers only when that bound decides the question asked,
//   Mpfr  MPFR at increasing precision, for everything the fast path leaves
//         open; it always answers.
#pragma once

#include <cstdint>
#include <string>
#include <mpfr.h>

namespace exp2f_exact {

// The error buckets of the histogram, by their upper ends (inclusive):
// [0, 1/2], (1/2, 0.5001], ..., (1, 2], and then (2, inf] for anything
// larger, including infinite or NaN results for a finite 2^x.
struct Bound {
    unsigned num, den;
    const char* text;
};
inline constexpr Bound bucket_bounds[] = {
    {1, 2, "0.5"}, {5001, 10000, "0.5001"}, {501, 1000, "0.501"}, {51, 100, "0.51"}, {6, 10, "0.6"}, {1, 1, "1"},
    {2, 1, "2"},
};
inline constexpr int bound_count = sizeof bucket_bounds / sizeof bucket_bounds[0];
inline constexpr int bucket_count = bound_count + 1;

// floor(x) and the ulp exponent u for a finite binary32 x < 128.
int binade(std::uint32_t x);
int ulp_exponent(std::uint32_t x);

// The fast evaluation of E / 2^u = hi + lo, with |hi + lo - E / 2^u| <= tol.
// (hi + lo is not always a normalised double-double: for |x| < 2^-20 hi is
// the 1 and lo the rest, so that the bound can be relative to 2^x - 1.)
struct Fast {
    double hi, lo, tol;
    int u;
};
// For finite x < 128.  Always succeeds; see exact.cpp for the error bound.
Fast fast_value(std::uint32_t x);

// The correctly rounded binary32 result from the fast value; false when
// the value lies too near a rounding boundary to say.
bool fast_rounded(const Fast& v, std::uint32_t& bits);

// The error of the result y in ulps, |y - E| / 2^u, with a bound on how far
// the returned value may be from the true one.  Infinite for an infinite
// or NaN y.
struct Error {
    double value, margin;
};
Error fast_error(const Fast& v, std::uint32_t y);

// The histogram bucket of an error, or -1 when the margin straddles a
// bucket boundary.
int fast_bucket(const Error& e);

// MPFR evaluation, one object per thread (it keeps its variables).  Every
// answer is exact: precision grows until the question is decided.
class Mpfr {
public:
    Mpfr();
    ~Mpfr();
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;

    // 2^x correctly rounded to binary32 (24 bits, subnormals, exponent range
    // of binary32); x is any pattern other than a NaN.
    std::uint32_t rounded(std::uint32_t x);
    // The sign of error(x, y) - num/den, for finite x < 128.
    int compare(std::uint32_t x, std::uint32_t y, unsigned num, unsigned den);
    // The histogram bucket of error(x, y).
    int bucket(std::uint32_t x, std::uint32_t y);
    // error(x, y) as a double (within a relative 2^-52), for ordering and
    // plotting.
    double error(std::uint32_t x, std::uint32_t y);
    // error(x, y) in decimal, `digits` significant digits, correctly rounded
    // from an enclosure of width below 2^-200.
    std::string error_text(std::uint32_t x, std::uint32_t y, int digits);
    // Whether error(x, y1) and error(x2, y2) are equal, and if not which is
    // larger: the sign of error(x1, y1) - error(x2, y2).
    int compare_errors(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2);

private:
    // Encloses error(x, y) in [lo_, hi_] at precision prec; true if exact.
    bool enclose(std::uint32_t x, std::uint32_t y, mpfr_prec_t prec);
    mpfr_t arg_, elo_, ehi_, ys_, dlo_, dhi_, lo_, hi_, t_, r24_;
    mpfr_t alo_, ahi_, aarg_, ays_;  // a first enclosure kept by compare_errors
};

}  // namespace exp2f_exact
