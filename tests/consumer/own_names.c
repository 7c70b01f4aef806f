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

/* Each name with the value its definition here adds to the argument, the
 * line of its row in exp2f_variants.h (distinct for each): the entries of
 * the rows for this target and the library's other internal names.  The
 * rows are included once with X defined as DEFINE, once as CALL. */
#include "exp2f_config.h"
#define OWN_core(name)
#define OWN_scalar(name) X(exp2f_##name, __LINE__)
#define OWN_batch(name) X(exp2f_##name, __LINE__)
#define OWN_lanes(name) X(exp2f_##name, __LINE__)
#define OWN_ROW(name, kind, arch) EXP2F_ON_##arch(OWN_##kind(name))

#define DEFINE(name, k)  \
    float name(float x); \
    float name(float x) { return x + (float)(k); }
#define X DEFINE
#define EXP2F_VARIANT(name, kind, arch, file, options, lanes, fuses) OWN_ROW(name, kind, arch)
#define EXP2F_INTERNAL(name) X(name, __LINE__)
#include "exp2f_variants.h"
#undef X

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
    int names = 0;
#define CALL(name, k)                                             \
    ++names;                                                      \
    if (name(zero) != (float)(k)) {                               \
        printf("%s: not this program's own definition\n", #name); \
        ok = 0;                                                   \
    }
#define X CALL
#define EXP2F_VARIANT(name, kind, arch, file, options, lanes, fuses) OWN_ROW(name, kind, arch)
#define EXP2F_INTERNAL(name) X(name, __LINE__)
#include "exp2f_variants.h"
#undef X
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
    if (ok) printf("%d names of its own, and this library's exp2f and exp2f_array\n", names);
    return ok ? 0 : 1;
}
