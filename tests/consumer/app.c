/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* A C99 consumer: <math.h> and <exp2f.h> in one file.  Exit status 0 only
 * when exp2f of a variable and of a constant, and exp2f_array, all give
 * this library's bits: a program never mixes two exp2f's. */
#include <math.h>
#include <exp2f.h>
#include <stdio.h>
#include <string.h>

#include "check.h"

static unsigned long bits(float y) {
    unsigned int u;
    memcpy(&u, &y, sizeof u);
    return u;
}

static int expect(const char* what, float y) {
    const int ok = bits(y) == CONSUMER_LIBRARY_BITS;
    printf("%-22s 0x%08lx%s\n", what, bits(y), ok ? "" : "  (not this library's 0x3f8f6665)");
    return ok;
}

/* Calls in a loop, which a compiler inlines where it can (under link-time
 * optimisation, if the library let it). */
static float xs[64], ys[64];

int main(void) {
    volatile float v = CONSUMER_ARG;
    int ok = 1, i;
    ok &= expect("exp2f(variable)", exp2f(v));
    ok &= expect("exp2f(constant)", exp2f(CONSUMER_ARG));
    for (i = 0; i < 64; ++i) xs[i] = v;
    for (i = 0; i < 64; ++i) ys[i] = exp2f(xs[i]);
    ok &= expect("exp2f in a loop", ys[63]);
    {
        float x[1], y[1];
        x[0] = v;
        exp2f_array(y, x, 1);
        ok &= expect("exp2f_array", y[0]);
    }
    return ok ? 0 : 1;
}
