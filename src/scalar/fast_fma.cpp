// s_exp2f_fma.cpp - the fast evaluation of exp2f's main path with FMA
// (exp2f_fast_steps.h) on the exact steps' reduction (s_exp2f_variants.h):
// fused multiply-adds and a rounding test that returns its result only
// where it is provably the exact steps' result; elsewhere the exact steps
// decide.  The method, the error bound and the window are described at the
// top of s_exp2f.cpp.
//
// On x86-64 this file and s_exp2f_avx512.cpp are the only ones of the
// library compiled with -mfma (their build options).
#include "exp2f.h"
#include "scalar/binary64_steps.h"

#if EXP2F_FAST_ENTRY == 1 || EXP2F_FAST_ENTRY == 2 || (EXP2F_FAST_ENTRY == 3 && defined(__x86_64__))

namespace {
inline exp2f_reduced fast_reduce(float x) { return reduce(x); }
}  // namespace

#include "scalar/fast_steps.h"

// Results below 2^-126, out of line (for both builds of the fast
// evaluation: with the table in 512-bit registers these calls were slower).
extern "C" [[gnu::noinline]] float exp2f_fast_small(float x) EXP2F_NOTHROW { return fast_small_results(x); }

extern "C" float exp2f_fast(float x) EXP2F_NOTHROW { return fast_entry(x); }

#if EXP2F_FAST_ENTRY == 2
// The fast evaluation is exp2f on this target: the hidden exp2f_local (the
// library's own calls) and the exported exp2f are second names of it.
EXP2F_SECOND_NAMES_OF(exp2f_fast);
#endif

#endif
