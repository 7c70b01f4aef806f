/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// core.h - the method's constants, table, classification and binary64
// evaluation (include/exp2f_core.hpp, the one definition that
// exp2f_constexpr shares) as every file of the library sees them, and the
// constants that the library's evaluations alone use.  Included from here,
// everything exp2f_core.hpp defines has internal linkage in each file that
// includes it, so code compiled for one instruction set is never shared
// with another file's, nor with a consumer's copy.
#pragma once

#include <stdint.h>

#include "exp2f_config.h"

#define EXP2F_CORE_INTERNAL 1
#include "exp2f_core.hpp"
#undef EXP2F_CORE_INTERNAL

namespace {
// exp2f_scaled_table on a 64-byte boundary, for the AVX-512 lookups that
// hold it in two 512-bit registers (scalar/fast_avx512.cpp,
// batch/avx512.cpp): two aligned loads.
[[maybe_unused]] alignas(64) constexpr exp2f_words16 exp2f_scaled_table_aligned = exp2f_scaled_table;

// The window of the fast evaluations' rounding tests, in units of the last
// place of their binary64 value y (scalar/fast_steps.h, batch/avx512.cpp):
// wider than either bound on |y - the exact steps' y|, 3.2 units, with a
// margin.
[[maybe_unused]] constexpr uint64_t exp2f_fast_window = 16;
}  // namespace
