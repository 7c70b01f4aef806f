// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// insn_count - the workload for counting instructions per exp2f call under
// an instruction-counting emulator (bench/count-instructions).
//
//   insn_count IMPL RANGE CALLS
//   insn_count BATCH RANGE ELEMENTS
//
// IMPL is "exp2f" (this library, as it dispatches exp2f), "exact" (its exact
// steps, called directly: where exp2f is the fast evaluation, the
// evaluation without fused operations) or "platform" (the C library's,
// loaded with dlopen).  RANGE is "small" (arguments uniform in [-10, 10], main path),
// "full" ([-150, 128]) or "subnormal" ([-150, -126]: the main path's
// subnormal results).  The program always prepares the same 1024 arguments
// and loads the same libraries, then makes CALLS calls; the difference
// between two counts with different CALLS, divided by the difference in
// CALLS, is the cost of one call (plus a few instructions of loop).
//
// BATCH is "array" (exp2f_array, as it dispatches) or "array_portable" (its
// loop over exp2f), over ELEMENTS arguments in calls of 4096 at a time;
// RANGE is then also "unit" ([-1, 1]), "twenty" ([-20, 20]) or "mix" ([-20,
// 20] with one argument in 8 replaced by one of NaN, +-inf, +-1000, 0,
// 2^-30 and 128, the sets of exp2f-bench).  The difference between two
// counts divided by the difference in ELEMENTS is the cost of an element.
//
// On bare metal there is neither a command line nor dlopen: the build fixes
// RANGE and CALLS (INSN_COUNT_RANGE, the index of the range in the order
// above, and INSN_COUNT_CALLS) and links one exp2f, this library's or the C
// library's.
#if !defined(INSN_COUNT_CALLS)
#include <dlfcn.h>
#endif

// C headers only, for bare-metal toolchains without a C++ library.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "exp2f.h"

#if !defined(INSN_COUNT_CALLS)
// The library's exact steps (hidden in the shared library; a static link
// reaches them).
extern "C" float exp2f_exact(float x);
// The batch routine's loop over exp2f (hidden, as above).
extern "C" void exp2f_array_portable(float* y, const float* x, size_t n);
#endif

namespace {

using Fn = float (*)(float);

// Arguments lo + (hi - lo) * u for u in [0, 1) drawn from a 32-bit LCG, in
// integer arithmetic and one conversion each.
void fill(float* xs, int n, float lo, float hi) {
    uint32_t s = 12345;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        xs[i] = lo + (hi - lo) * static_cast<float>(s >> 8) * 0x1p-24f;
    }
}

struct Range {
    const char* name;
    float lo, hi;
    bool specials;  // one argument in 8 replaced by a special value
};
constexpr Range ranges[] = {{"small", -10.0f, 10.0f, false},        {"full", -150.0f, 128.0f, false},
                            {"subnormal", -150.0f, -126.0f, false}, {"unit", -1.0f, 1.0f, false},
                            {"twenty", -20.0f, 20.0f, false},       {"mix", -20.0f, 20.0f, true}};

// With one argument in 8 (by a second LCG) one of exp2f-bench's special
// values.
void fill(float* xs, int n, const Range& range) {
    fill(xs, n, range.lo, range.hi);
    if (!range.specials) return;
    const float special[] = {
        __builtin_nanf(""), __builtin_inff(), -__builtin_inff(), 1000.0f, -1000.0f, 0.0f, 0x1p-30f, 128.0f};
    uint32_t s = 67890;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        if ((s >> 29) == 0) xs[i] = special[(s >> 24) & 7];
    }
}

void run(float (*fn)(float), const Range& range, long calls) {
    static float xs[1024];
    fill(xs, 1024, range);
    volatile float sink;
    for (long i = 0; i < calls; ++i) sink = fn(xs[i & 1023]);
    (void)sink;
}

#if !defined(INSN_COUNT_CALLS)
using BatchFn = void (*)(float*, const float*, size_t);
void run_batch(BatchFn fn, const Range& range, long elements) {
    static float xs[4096], ys[4096];
    fill(xs, 4096, range);
    for (long done = 0; done < elements; done += 4096)
        fn(ys, xs, static_cast<size_t>(elements - done < 4096 ? elements - done : 4096));
    volatile float sink = ys[0];
    (void)sink;
}
#endif

}  // namespace

#if defined(INSN_COUNT_CALLS)
int main() {
    run(&exp2f, ranges[INSN_COUNT_RANGE], INSN_COUNT_CALLS);
    return 0;
}
#else
int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(
            stderr,
            "usage: insn_count exp2f|exact|platform|array|array_portable small|full|subnormal|unit|twenty|mix CALLS\n");
        return 2;
    }
    const BatchFn batch = strcmp(argv[1], "array") == 0            ? &exp2f_array
                          : strcmp(argv[1], "array_portable") == 0 ? &exp2f_array_portable
                                                                   : nullptr;
    void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    Fn platform = libm ? reinterpret_cast<Fn>(dlsym(libm, "exp2f")) : nullptr;
    Fn fn = strcmp(argv[1], "platform") == 0 ? platform
            : strcmp(argv[1], "exp2f") == 0  ? &exp2f
            : strcmp(argv[1], "exact") == 0  ? &exp2f_exact
                                             : nullptr;
    if (!fn && !batch) {
        fprintf(stderr, "insn_count: unknown or unavailable implementation '%s'\n", argv[1]);
        return 2;
    }
    const Range* range = nullptr;
    for (const Range& r : ranges)
        if (strcmp(argv[2], r.name) == 0) range = &r;
    if (!range) {
        fprintf(stderr, "insn_count: unknown range '%s'\n", argv[2]);
        return 2;
    }
    if (batch)
        run_batch(batch, *range, strtol(argv[3], nullptr, 10));
    else
        run(fn, *range, strtol(argv[3], nullptr, 10));
    return 0;
}
#endif
