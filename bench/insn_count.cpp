// insn_count - the workload for counting instructions per exp2f call under
// an instruction-counting emulator (bench/count-instructions).
//
//   insn_count IMPL RANGE CALLS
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
};
constexpr Range ranges[] = {{"small", -10.0f, 10.0f}, {"full", -150.0f, 128.0f}, {"subnormal", -150.0f, -126.0f}};

void run(float (*fn)(float), const Range& range, long calls) {
    static float xs[1024];
    fill(xs, 1024, range.lo, range.hi);
    volatile float sink;
    for (long i = 0; i < calls; ++i) sink = fn(xs[i & 1023]);
    (void)sink;
}

}  // namespace

#if defined(INSN_COUNT_CALLS)
int main() {
    run(&exp2f, ranges[INSN_COUNT_RANGE], INSN_COUNT_CALLS);
    return 0;
}
#else
int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: insn_count exp2f|exact|platform small|full|subnormal CALLS\n");
        return 2;
    }
    void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    Fn platform = libm ? reinterpret_cast<Fn>(dlsym(libm, "exp2f")) : nullptr;
    Fn fn = strcmp(argv[1], "platform") == 0 ? platform
            : strcmp(argv[1], "exp2f") == 0  ? &exp2f
            : strcmp(argv[1], "exact") == 0  ? &exp2f_exact
                                              : nullptr;
    if (!fn) {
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
    run(fn, *range, strtol(argv[3], nullptr, 10));
    return 0;
}
#endif
