/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// What the scalar variant under test needs of the processor, by
// EXP2F_TEST_NEEDS: 0 nothing, 1 FMA (the fast evaluation), 2 AVX-512F and
// AVX-512DQ (its AVX-512 build).  exp2f's resolver selects a variant only
// where the processor has what it needs (its row in exp2f_dispatch.h), so
// elsewhere its tests report skipped, with the reason.
#pragma once

#ifndef EXP2F_TEST_NEEDS
#define EXP2F_TEST_NEEDS 0
#endif
#if EXP2F_TEST_NEEDS
#include "exp2f_dispatch.h"  // src/, on the include path of the variants' test programs
#endif

namespace exp2f_test {

// nullptr where the variant can run here, else why it cannot.
inline const char* variant_cannot_run_here() {
#if defined(__x86_64__) && EXP2F_TEST_NEEDS == 1
    exp2f_cpu::init();
    if (!exp2f_cpu::runs_exp2f_fast())
        return "this processor has no FMA: the fast evaluation cannot run here, and exp2f never selects it";
#elif defined(__x86_64__) && EXP2F_TEST_NEEDS == 2
    exp2f_cpu::init();
    if (!exp2f_cpu::runs_exp2f_fast_avx512())
        return "this processor has no AVX-512F and DQ: the fast evaluation's AVX-512 build cannot run here, and exp2f "
               "never selects it";
#endif
    return nullptr;
}

}  // namespace exp2f_test
