// exp2f_constants.h - the reduction constant, the polynomial, the table,
// the classification thresholds and the binary64 evaluation of exp2f, for
// the scalar routine (s_exp2f.cpp) and the batch routines
// (exp2f_array*.cpp), so that all compute with the same values in the same
// association.  They are defined once, in the installed header
// exp2f_core.hpp, which exp2f_constexpr (exp2f.hpp) uses too; included from
// here, everything it defines has internal linkage in each file that
// includes it, so code compiled for one instruction set is never shared
// with another file's, nor with a consumer's copy.
#pragma once

#define EXP2F_CORE_INTERNAL 1
#include "exp2f_core.hpp"
#undef EXP2F_CORE_INTERNAL

namespace {
// exp2f_scaled_table on a 64-byte boundary, for the AVX-512 lookups that
// hold it in two 512-bit registers (s_exp2f_avx512.cpp,
// exp2f_array_avx512.cpp): two aligned loads.
[[maybe_unused]] alignas(64) constexpr exp2f_words16 exp2f_scaled_table_aligned = exp2f_scaled_table;
}  // namespace
