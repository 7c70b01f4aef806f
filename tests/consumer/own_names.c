/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* A C99 program that defines, as functions of its own, every name the
 * library's objects use internally, and links libexp2f.a statically: the
 * link succeeds (the archive defines the API alone), the program's calls of
 * those names reach its own definitions, and exp2f and exp2f_array give
 * this library's bits.  Exit status 0 only then. */
#include <exp2f.h>
#include <stdio.h>
#include <string.h>

#include "check.h"

/* Each name with the value its definition here adds to the argument. */
// clang-format off
#define OWN_NAMES(X) \
    X(exp2f_local, 1) \
    X(exp2f_exact, 2) \
    X(exp2f_fast, 3) \
    X(exp2f_fast_small, 4) \
    X(exp2f_fast_avx512, 5) \
    X(exp2f_resolve, 6) \
    X(exp2f_array_avx2, 7) \
    X(exp2f_array_avx512, 8) \
    X(exp2f_array_sse2, 9) \
    X(exp2f_array_portable, 10) \
    X(exp2f_array_exact_lanes, 11) \
    X(exp2f_array_variant, 12) \
    X(exp2f_array_have_avx512, 13) \
    X(exp2f_array_avx2_fma, 14) \
    X(exp2f_array_neon, 15)
// clang-format on

#define DEFINE(name, k)  \
    float name(float x); \
    float name(float x) { return x + (float)(k); }
OWN_NAMES(DEFINE)

static unsigned long bits(float y) {
    unsigned int u;
    memcpy(&u, &y, sizeof u);
    return u;
}

int main(void) {
    volatile float v = CONSUMER_ARG;
    volatile float zero = 0.0f;
    int ok = 1;
    float x[1], y[1];
#define CALL(name, k)                                             \
    if (name(zero) != (float)(k)) {                               \
        printf("%s: not this program's own definition\n", #name); \
        ok = 0;                                                   \
    }
    OWN_NAMES(CALL)
    if (bits(exp2f(v)) != CONSUMER_LIBRARY_BITS) {
        printf("exp2f: 0x%08lx, not this library's 0x%08lx\n", bits(exp2f(v)), (unsigned long)CONSUMER_LIBRARY_BITS);
        ok = 0;
    }
    x[0] = v;
    exp2f_array(y, x, 1);
    if (bits(y[0]) != CONSUMER_LIBRARY_BITS) {
        printf("exp2f_array: 0x%08lx, not this library's 0x%08lx\n", bits(y[0]), (unsigned long)CONSUMER_LIBRARY_BITS);
        ok = 0;
    }
    if (ok) printf("15 names of its own, and this library's exp2f and exp2f_array\n");
    return ok ? 0 : 1;
}
