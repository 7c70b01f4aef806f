// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The span form of exp2f_array called under C++17, where there is none: the
// build must stop at this call, saying that it needs C++20 <span>
// (check_header_messages.cmake).
#include "exp2f.hpp"

void header_cxx17_span(float (&y)[4], const float (&x)[4]) { exp2f_array(y, x); }
