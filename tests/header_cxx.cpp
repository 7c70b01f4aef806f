// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The public header after <cmath> and <math.h> compiles cleanly in C++ and
// declares the same function that std:: names.
#include <cmath>
#include <math.h>
#include "exp2f.h"

static_assert(noexcept(exp2f(0.0f)) == noexcept(std::exp2f(0.0f)));
float header_cxx_call(float x) { return exp2f(x) + std::exp2f(x); }
