// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The AVX-512 build of the fast evaluation as exp2f, so that its tests run
// on any x86-64 host with the instructions (the library chooses it by its
// scalar policy, exp2f_dispatch.h): its file as the library compiles it,
// with exp2f and exp2f_local as second names of it.  Built with
// EXP2F_FAST_ENTRY=3, under which no file of the library names exp2f.
#include "scalar/fast_avx512.cpp"  // NOLINT(bugprone-suspicious-include): the evaluation has internal linkage

EXP2F_SECOND_NAMES_OF(exp2f_fast_avx512);
