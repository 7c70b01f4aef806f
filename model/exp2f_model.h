/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// exp2f_model.h - an independent model of the library's exp2f, step by step
// in MPFR.
//
// Every binary32 or binary64 operation of the algorithm is carried out as one
// MPFR operation rounded to 24 or 53 bits, with the exponent range and
// subnormals of the target format (mpfr_check_range, mpfr_subnormalize).  The
// model uses no hardware floating point: arguments and results cross the
// interface as bit patterns, and it builds its own table and constants from
// their definitions.  A fault in the production code (fused or wider
// intermediates, a wrong association, a misplaced threshold, a wrong table
// entry) therefore cannot also be in the model.
#pragma once

#include <cstdint>

namespace exp2f_model {

// The pattern that the algorithm returns for the argument pattern x.  For a
// NaN argument the result is the quiet NaN 0x7FC00000: the algorithm leaves
// the sign and payload of that NaN to the platform.  Thread-safe (MPFR state
// is per thread).
std::uint32_t exp2f_bits(std::uint32_t x);

}  // namespace exp2f_model
