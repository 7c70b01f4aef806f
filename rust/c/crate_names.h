/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// crate_names.h - included before every source file of the library in the
// Rust crate's build (build.rs: -include), to give the API names of its own
// to the crate's archive: exp2f_rs_exp2f and exp2f_rs_exp2f_array.
//
// A Rust program links the platform's C library, and f32::exp2 calls its
// exp2f.  An archive that defined exp2f would take that name over for the
// whole program (the static definition wins over the shared C library's),
// and a C build of this library linked beside the crate would define it a
// second time.  With names of its own the crate replaces nobody's exp2f,
// and f32::exp2 stays the platform's.
//
// <cmath> comes first: the C++ library's <cmath> #undefs exp2f, as it does
// every name that the C library may define as a macro, and would undo the
// names below if it were included after them.  Its include guard keeps the
// later inclusions from doing so.  Targets without it (a freestanding C++
// toolchain) take exp2f.h's own fallbacks.
#pragma once

#if defined(__cplusplus) && defined(__has_include)
#if __has_include(<cmath>)
#include <cmath>
#endif
#endif

#define exp2f exp2f_rs_exp2f
#define exp2f_array exp2f_rs_exp2f_array
