/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* The public header from C99 (after and before <math.h>), and a call of the
 * shared library through C linkage. */
#include <math.h>
#include "exp2f.h"
#include <math.h> /* NOLINT(readability-duplicate-include): on purpose, <math.h> after the header too */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static uint32_t bits(float f) {
    uint32_t u;
    memcpy(&u, &f, sizeof u);
    return u;
}

int main(void) {
    static const struct {
        float x;
        uint32_t want;
    } cases[] = {
        {0.5f, 0x3FB504F3u},
        {-1.0f, 0x3F000000u},
        {-149.0f, 0x00000001u},
        {128.0f, 0x7F800000u},
    };
    int failures = 0;
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        volatile float x = cases[i].x;
        const uint32_t got = bits(exp2f(x));
        if (got != cases[i].want) {
            printf("exp2f(%a) = 0x%08lx, expected 0x%08lx\n", (double)cases[i].x, (unsigned long)got,
                   (unsigned long)cases[i].want);
            ++failures;
        }
    }
    printf("%d passed, %d failed\n", (int)(i - (size_t)failures), failures);
    return failures != 0;
}
