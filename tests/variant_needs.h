/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// What the variant under test (EXP2F_TEST_VARIANT, its row's name in
// exp2f_variants.h) needs of the processor: its row in the policy of
// exp2f_dispatch.h, by which exp2f and exp2f_array select it only where it
// can run.  Elsewhere its tests report skipped, with the reason.  Without
// EXP2F_TEST_VARIANT, or with no policy row (AArch64), it runs anywhere.
#pragma once

#ifdef EXP2F_TEST_VARIANT
#include "exp2f_dispatch.h"  // src/, on the include path of the variants' test programs
#endif

namespace exp2f_test {

// nullptr where the variant can run here, else why it cannot.
inline const char* variant_cannot_run_here() {
#if defined(EXP2F_TEST_VARIANT) && defined(__x86_64__)
#define EXP2F_TEST_RUNS_OF(name) exp2f_cpu::runs_exp2f_##name()
#define EXP2F_TEST_RUNS(name) EXP2F_TEST_RUNS_OF(name)
    exp2f_cpu::init();
    if (!EXP2F_TEST_RUNS(EXP2F_TEST_VARIANT))
        return "this processor lacks what the variant's policy row needs (exp2f_dispatch.h): it cannot run here, "
               "and exp2f never selects it";
#endif
    return nullptr;
}

}  // namespace exp2f_test
