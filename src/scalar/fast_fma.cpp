// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// fast_fma.cpp - the fast evaluation of exp2f's main path with FMA
// (scalar/fast_steps.h, which holds its method, error bound and rounding
// test) on the exact steps' reduction (scalar/binary64_steps.h): its result
// where the rounding test proves it the exact steps' result, the exact
// steps elsewhere.
//
// On x86-64 this file and scalar/fast_avx512.cpp are the only ones of the
// library compiled with -mfma (their build options).
#include "exp2f.h"
#include "scalar/binary64_steps.h"

#if EXP2F_HAS_FAST

namespace {
inline exp2f_reduced fast_reduce(float x) { return reduce(x); }
}  // namespace

#include "scalar/fast_steps.h"

// Results below 2^-126, out of line, for both builds of the fast
// evaluation (docs/performance.md says why the AVX-512 build uses this
// one).
extern "C" [[gnu::noinline]] float exp2f_fast_small(float x) EXP2F_NOTHROW { return fast_small_results(x); }

extern "C" float exp2f_fast(float x) EXP2F_NOTHROW { return fast_entry(x); }

#if EXP2F_FAST_ENTRY == 2
// The fast evaluation is exp2f on this target: the hidden exp2f_local (the
// library's own calls) and the exported exp2f are second names of it.
EXP2F_SECOND_NAMES_OF(exp2f_fast);
#endif

#endif
