// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The public header before <cmath>.
#include "exp2f.h"
#include <cmath>

float header_cxx_after_call(float x) { return ::exp2f(x); }
