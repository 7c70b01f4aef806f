// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f_constexpr in constant expressions only, as a program that does not
// link with the library uses it: its object refers to nothing of the
// library, at -O0 too (check_mixed_flags.cmake reads its undefined symbols).
#include "exp2f.hpp"

constexpr float gain = exp2f_constexpr(-3.5f);
constexpr float table[3] = {exp2f_constexpr(0.25f), exp2f_constexpr(-140.0f), exp2f_constexpr(127.5f)};

float constant_gain(int i) { return i < 0 || i > 2 ? gain : table[i]; }
