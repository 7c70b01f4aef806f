/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// edge_cases.h - exp2f at the edges of its domain: each argument pattern with
// the result pattern it must give on every target, and the IEEE exceptions
// it raises where the platform records them, and call(), which the tests
// use to evaluate exp2f on a pattern.  Shared by the GoogleTest suite (bits
// and exceptions) and the portable self-check (bits only).
#pragma once

#include <stdint.h>
#include <string.h>

#include "exp2f.h"

namespace exp2f_edge {

// The IEEE exceptions, as bits of this table's own (<cfenv> is not
// available everywhere, and its values differ between platforms).
enum : unsigned {
    none = 0,
    inexact = 1,
    underflow_only = 2,
    overflow_only = 4,
    invalid = 8,
    overflow = overflow_only | inexact,
    underflow = underflow_only | inexact,
};

// Stands for any quiet NaN: the sign and payload are the platform's.
constexpr uint32_t any_quiet_nan = 0xFFFFFFFF;

constexpr bool is_quiet_nan(uint32_t b) { return (b & 0x7FC00000) == 0x7FC00000 && (b & 0x7FFFFFFF) > 0x7F800000; }

struct Case {
    uint32_t x, want;
    unsigned flags;
    const char* what;
};

inline constexpr Case cases[] = {
    {0x00000000, 0x3F800000, none, "+0"},
    {0x80000000, 0x3F800000, none, "-0"},
    {0x00000001, 0x3F800000, inexact, "smallest subnormal, x + 1"},
    {0x33000000, 0x3F800000, inexact, "2^-25, x + 1"},
    {0xB3000000, 0x3F800000, inexact, "-2^-25: x + 1 is a tie that goes to 1"},
    {0x33000001, 0x3F800000, inexact, "just above 2^-25, main path"},
    {0x3D000000, 0x3F82CD87, inexact, "1/32: m is a tie, rounds to 0, z = 1/32"},
    {0x3DC00000, 0x3F88980F, inexact, "3/32: m is a tie, rounds to 2, z = -1/32"},
    {0x3F000000, 0x3FB504F3, inexact, "0.5"},
    {0x3F800000, 0x40000000, none, "1"},
    {0xBF800000, 0x3F000000, none, "-1"},
    {0x41200000, 0x44800000, none, "10"},
    {0x40490FDB, 0x410D331D, inexact, "pi"},
    {0x42FE0000, 0x7F000000, none, "127"},
    {0x42FFFFFF, 0x7F7FFFA7, inexact, "largest below 128: no overflow"},
    {0x43000000, 0x7F800000, overflow, "128"},
    {0x7F7FFFFF, 0x7F800000, overflow, "largest finite"},
    {0x7F800000, 0x7F800000, none, "+inf"},
    {0xFF800000, 0x00000000, none, "-inf: no arithmetic"},
    {0x7FC00000, any_quiet_nan, none, "quiet NaN"},
    {0xFFC00001, any_quiet_nan, none, "negative quiet NaN with payload"},
    {0x7FA00000, any_quiet_nan, invalid, "signalling NaN"},
    {0xFF800001, any_quiet_nan, invalid, "negative signalling NaN"},
    {0xC2FC0000, 0x00800000, none, "-126: smallest normal"},
    {0xC3000000, 0x00200000, none, "-128: exact subnormal"},
    {0xC3020000, 0x00080000, none, "-130"},
    {0xC3008000, 0x0016A09E, underflow, "-128.5: inexact subnormal"},
    {0xC3140000, 0x00000002, none, "-148"},
    {0xC3150000, 0x00000001, none, "-149"},
    {0xC3158000, 0x00000001, underflow, "-149.5"},
    {0xC315FFFF, 0x00000001, underflow, "just above -150: never 0"},
    {0xC3160000, 0x00000000, underflow, "-150"},
    {0xC3160001, 0x00000000, underflow, "just below -150"},
    {0xFF7FFFFF, 0x00000000, underflow, "most negative finite"},
};

// 2^n for every integer n with a binary32 result, exact: -149 <= n <= 127.
constexpr uint32_t power_of_two_bits(int n) {
    return n >= -126 ? static_cast<uint32_t>(n + 127) << 23 : 1u << (n + 149);
}

// exp2f of the argument with pattern x, as a pattern.  The argument passes
// through a volatile integer and memcpy, never a float register of the
// caller's, so that a signalling NaN reaches exp2f unconverted.
inline uint32_t call(uint32_t x) {
    volatile uint32_t in = x;
    const uint32_t bits = in;
    float f;
    memcpy(&f, &bits, sizeof f);
    const float y = exp2f(f);
    uint32_t out;
    memcpy(&out, &y, sizeof out);
    return out;
}

}  // namespace exp2f_edge
