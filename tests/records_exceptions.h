/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// records_exceptions.h - whether this platform's arithmetic records IEEE
// exceptions at all (software floating point, as on armel, records none), for
// the tests of exceptions, which skip where nothing is recorded.
#pragma once

#include <cfenv>

inline bool records_exceptions() {
    volatile float one = 1.0f, three = 3.0f;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile float q = one / three;
    (void)q;
    return std::fetestexcept(FE_INEXACT) != 0;
}
