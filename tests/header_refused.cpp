// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f.hpp alone, for the builds it refuses: below C++17, and x87
// evaluation (check_header_messages.cmake).  Each must stop with one error
// that says what to do.
#include "exp2f.hpp"
