/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* A firmware-style consumer: plain C, compiled and linked by the C compiler
 * driver alone (no C++ driver, no C++ library) against the installed-style
 * archive libexp2f.a.  It checks a few results' bits, among them one on
 * which this library and a correctly rounded exp2f (the C library's, or the
 * compiler's folded constant) differ, so that a program that got another
 * exp2f fails.  Exit status 0 when every result is right. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "exp2f.h"

static uint32_t bits_of(float f) {
    uint32_t b;
    memcpy(&b, &f, sizeof b);
    return b;
}

static float from_bits(uint32_t b) {
    float f;
    memcpy(&f, &b, sizeof f);
    return f;
}

int main(void) {
    static const struct {
        uint32_t x, want;
    } cases[] = {
        {0x3F000000, 0x3FB504F3}, /* 0.5 */
        {0x3E27D5AF, 0x3F8F6665}, /* 0x1.4fab5ep-3: correctly rounded is 0x3f8f6666 */
        {0xC2FC0000, 0x00800000}, /* -126: smallest normal */
        {0xC3008000, 0x0016A09E}, /* -128.5: subnormal */
        {0xC3158000, 0x00000001}, /* -149.5 */
        {0x43000000, 0x7F800000}, /* 128: overflow */
        {0xFF800000, 0x00000000}, /* -inf */
    };
    int failures = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        volatile float x = from_bits(cases[i].x);
        const uint32_t got = bits_of(exp2f(x));
        if (got != cases[i].want) {
            printf("FAIL: exp2f(0x%08lx) = 0x%08lx, want 0x%08lx\n", (unsigned long)cases[i].x, (unsigned long)got,
                   (unsigned long)cases[i].want);
            ++failures;
        }
    }
    printf("%s\n", failures ? "FAILED" : "PASSED");
    return failures != 0;
}
