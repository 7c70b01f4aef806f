/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
/* A program that loads libexp2f.so as a plug-in host or Python's ctypes
 * would: linked with the C library's libm (whose exp2f it calls first, so
 * that this exp2f is already in the process), it opens the library named on
 * the command line with dlopen and calls exp2f and exp2f_array through
 * dlsym.  Exit status 0 only when
 *   - loading the library leaves the floating-point control register (MXCSR,
 *     FPCR or FPSCR) as it was, and a subnormal result of the process's own
 *     exp2f is still subnormal;
 *   - exp2f and exp2f_array from the library both give this library's bits
 *     (CONSUMER_LIBRARY_BITS), not the process's earlier exp2f's, and
 *     2^-140 for -140.
 * Built without the library's header and flags: a consumer of its ABI. */
#include <dlfcn.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "check.h"

static uint32_t bits(float y) {
    uint32_t u;
    memcpy(&u, &y, sizeof u);
    return u;
}

/* The control register of the floating-point unit, where there is one. */
static unsigned long long control(void) {
    unsigned long long c = 0;
#if defined(__x86_64__) || defined(__SSE2__)
    unsigned int csr;
    __asm__ __volatile__("stmxcsr %0" : "=m"(csr));
    c = csr & ~0x3Fu; /* without the exception flags */
#elif defined(__aarch64__)
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(c));
#elif defined(__arm__) && defined(__ARM_FP) && !defined(__SOFTFP__)
    unsigned int fpscr;
    __asm__ __volatile__("vmrs %0, fpscr" : "=r"(fpscr));
    c = fpscr & 0x07FFFF00u; /* without the condition and exception flags */
#endif
    return c;
}

static int failures = 0;

static void expect(const char* what, uint32_t got, uint32_t want) {
    printf("%-34s 0x%08lx%s\n", what, (unsigned long)got, got == want ? "" : "  FAIL");
    if (got != want) {
        printf("    want 0x%08lx\n", (unsigned long)want);
        ++failures;
    }
}

int main(int argc, char** argv) {
    volatile float arg = CONSUMER_ARG, minus140 = -140.0f;
    const uint32_t two_to_minus140 = 0x00000200; /* 2^-140 = 2^9 * 2^-149 */
    if (argc != 2) {
        fprintf(stderr, "usage: %s path/to/libexp2f.so\n", argv[0]);
        return 2;
    }
    const float before_load = exp2f(arg); /* the process's exp2f, from libm */
    const unsigned long long control_before = control();

    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror()); /* NOLINT(concurrency-mt-unsafe): one thread */
        return 2;
    }
    float (*lib_exp2f)(float) = (float (*)(float))dlsym(lib, "exp2f");
    void (*lib_array)(float*, const float*, size_t) = (void (*)(float*, const float*, size_t))dlsym(lib, "exp2f_array");
    if (!lib_exp2f || !lib_array) {
        fprintf(stderr, "dlsym: %s\n", dlerror()); /* NOLINT(concurrency-mt-unsafe): one thread */
        return 2;
    }

    printf("control register before loading 0x%llx, after 0x%llx%s\n", control_before, control(),
           control() == control_before ? "" : "  FAIL");
    if (control() != control_before) ++failures;
    expect("process's exp2f(-140) after loading", bits(exp2f(minus140)), two_to_minus140);
    printf("process's exp2f(0x1.4fab5ep-3)     0x%08lx (before loading)\n", (unsigned long)bits(before_load));

    expect("library's exp2f(0x1.4fab5ep-3)", bits(lib_exp2f(arg)), CONSUMER_LIBRARY_BITS);
    expect("library's exp2f(-140)", bits(lib_exp2f(minus140)), two_to_minus140);
    {
        /* Sixteen arguments and one more, so that a vectorised variant runs
         * its main loop and its tail. */
        float x[17], y[17];
        int i;
        for (i = 0; i < 17; ++i) x[i] = arg;
        x[16] = minus140;
        lib_array(y, x, 17);
        expect("library's exp2f_array, argument 0", bits(y[0]), CONSUMER_LIBRARY_BITS);
        expect("library's exp2f_array, argument 15", bits(y[15]), CONSUMER_LIBRARY_BITS);
        expect("library's exp2f_array(-140)", bits(y[16]), two_to_minus140);
    }
    expect("control register after the calls", (uint32_t)(control() == control_before), 1);
    dlclose(lib);
    printf("%s\n", failures ? "FAILED" : "PASSED");
    return failures ? 1 : 0;
}
