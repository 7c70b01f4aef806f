// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// A program compiled and linked with -ffast-math, calling the installed
// library.  Linking with -ffast-math sets flush-to-zero and
// denormals-are-zero at start-up (GCC and Clang link crtfastmath.o; on
// x86-64 these are MXCSR bits 15 and 6).  The library's target never
// compiles itself with fast-math and forms subnormal results in a way no
// flush setting changes, so the program must get the reference's bits for
// every argument, subnormal results included; subnormal arguments act as
// zeros (2^0 = 1, the same result).
//
// The sample is the one the portable test uses (the committed
// data/sample_digests.h).  With the start-up environment set aside, the
// library's results on it must give the committed digests, so they are the
// reference's bits; under the start-up environment the results must then be
// the same.  All work on results is on their patterns, which -ffast-math
// leaves alone.
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "data/sample_digests.h"
#include "digest.h"
#include "exp2f.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <xmmintrin.h>
#else
#error "this check reads and sets the x86-64 MXCSR"
#endif

namespace {

std::uint32_t call(std::uint32_t x) {
    volatile std::uint32_t in = x;
    return std::bit_cast<std::uint32_t>(exp2f(std::bit_cast<float>(static_cast<std::uint32_t>(in))));
}

bool subnormal(std::uint32_t b) { return (b & 0x7F800000) == 0 && (b & 0x007FFFFF) != 0; }

constexpr unsigned ftz = 0x8000, daz = 0x0040;

}  // namespace

int main() {
    const unsigned startup = _mm_getcsr();
    std::printf("MXCSR at start-up: 0x%04x (flush-to-zero %s, denormals-are-zero %s)\n", startup,
                startup & ftz ? "on" : "off", startup & daz ? "on" : "off");
    if ((startup & (ftz | daz)) != (ftz | daz)) {
        std::printf("FAILED: -ffast-math did not set FTZ and DAZ at start-up\n");
        return 1;
    }

    int failures = 0;
    std::uint64_t compared = 0, subnormal_results = 0, subnormal_args = 0;
    for (const exp2f_samples::Sample& s : exp2f_samples::samples) {
        std::vector<std::uint32_t> xs(s.count), fast(s.count), plain(s.count);
        for (std::uint32_t i = 0; i < s.count; ++i) xs[i] = s.first + i * s.stride;
        for (std::uint32_t i = 0; i < s.count; ++i) fast[i] = call(xs[i]);
        _mm_setcsr(startup & ~(ftz | daz));
        for (std::uint32_t i = 0; i < s.count; ++i) plain[i] = call(xs[i]);
        _mm_setcsr(startup);

        std::uint32_t i = 0;
        const std::uint64_t d = exp2f_sweep::digest_range([&](std::uint32_t) { return plain[i++]; }, 0, s.count);
        if (d != s.digest) {
            std::printf("FAIL %s: without FTZ/DAZ the digest is %016" PRIx64 ", the model's %016" PRIx64 "\n", s.what,
                        d, s.digest);
            ++failures;
        }
        int shown = 0;
        for (std::uint32_t k = 0; k < s.count; ++k) {
            const std::uint32_t x = xs[k], want = exp2f_sweep::fold_nan(plain[k]), got = exp2f_sweep::fold_nan(fast[k]);
            if (subnormal(x)) {
                ++subnormal_args;
                if (got != 0x3F800000 && shown++ < 5) {
                    std::printf("FAIL exp2f(0x%08" PRIx32 ") = 0x%08" PRIx32 ", subnormal argument: want 1\n", x, got);
                    ++failures;
                }
            } else if (subnormal(want)) {
                ++subnormal_results;
                if (got != want && shown++ < 5) {
                    std::printf("FAIL exp2f(0x%08" PRIx32 ") = 0x%08" PRIx32 ", the reference's subnormal 0x%08" PRIx32
                                "\n",
                                x, got, want);
                    ++failures;
                }
            } else {
                ++compared;
                if (got != want && shown++ < 5) {
                    std::printf("FAIL exp2f(0x%08" PRIx32 ") = 0x%08" PRIx32 ", the reference's 0x%08" PRIx32 "\n", x,
                                got, want);
                    ++failures;
                }
            }
        }
    }
    std::printf("%s: %" PRIu64 " normal and %" PRIu64
                " subnormal results equal to the reference's, "
                "%" PRIu64 " subnormal arguments gave 1\n",
                failures ? "FAILED" : "PASSED", compared, subnormal_results, subnormal_args);
    if (subnormal_results == 0) {
        std::printf("FAILED: the sample holds no subnormal result\n");
        return 1;
    }
    return failures ? 1 : 0;
}
