// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// A self-checking program for every target, the bare-metal ones included:
// the library gives the committed bits for the edge cases (edge_cases.h) and
// for every integer power, and the reference model's committed digests over
// a sample of 2^20 patterns and the neighbourhoods of the thresholds
// (data/sample_digests.h), from exp2f and from exp2f_array.  Needs nothing
// but printf; exits with 0 if all checks pass.  C headers only: bare-metal
// toolchains may have a C library but no C++ one.
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "data/sample_digests.h"
#include "digest.h"
#include "edge_cases.h"
#include "exp2f.h"

namespace {

using exp2f_edge::call;

int failures = 0;

void check(bool ok, const char* what, uint32_t x, uint32_t got) {
    if (!ok) {
        printf("FAIL %s: exp2f(0x%08" PRIx32 ") = 0x%08" PRIx32 "\n", what, x, got);
        ++failures;
    }
}

// The digest of exp2f_array's results over a sample, in calls of 61
// arguments (so that a vectorised variant runs its main loop and a tail in
// each).
uint64_t batch_digest(const exp2f_samples::Sample& s) {
    constexpr uint32_t block = 61;
    float in[block], out[block];
    uint64_t h = exp2f_sweep::fnv_basis;
    for (uint32_t i = 0; i < s.count; i += block) {
        const uint32_t n = s.count - i < block ? s.count - i : block;
        // cppcheck-suppress knownConditionTrueFalse ; n >= 1 here (cppcheck misreads the bound)
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t x = s.first + (i + k) * s.stride;
            memcpy(&in[k], &x, sizeof x);
        }
        exp2f_array(out, in, n);
        // cppcheck-suppress knownConditionTrueFalse ; n >= 1 here (cppcheck misreads the bound)
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t y;
            memcpy(&y, &out[k], sizeof y);
            h = exp2f_sweep::fnv_step(h, exp2f_sweep::fold_nan(y));
        }
    }
    return h;
}

}  // namespace

int main() {
    int checks = 0;
    for (const exp2f_edge::Case& c : exp2f_edge::cases) {
        const uint32_t got = call(c.x);
        check(c.want == exp2f_edge::any_quiet_nan ? exp2f_edge::is_quiet_nan(got) : got == c.want, c.what, c.x, got);
        ++checks;
    }
    for (int n = -149; n <= 127; ++n) {
        const float x = static_cast<float>(n);
        uint32_t xb;
        memcpy(&xb, &x, sizeof xb);
        const uint32_t got = call(xb);
        check(got == exp2f_edge::power_of_two_bits(n), "integer power", xb, got);
        ++checks;
    }
    printf("edge cases and integer powers: %d checks, %d failed\n", checks, failures);

    for (const exp2f_samples::Sample& s : exp2f_samples::samples) {
        const uint64_t d = exp2f_sweep::digest_range(call, s.first, s.count, s.stride);
        const bool ok = d == s.digest;
        printf("%s %s: %" PRIu32 " patterns from 0x%08" PRIx32 " step %" PRIu32 ", digest %016llx\n",
               ok ? "ok  " : "FAIL", s.what, s.count, s.first, s.stride, static_cast<unsigned long long>(d));
        if (!ok) {
            printf("     the model's digest is %016llx\n", static_cast<unsigned long long>(s.digest));
            ++failures;
        }
        const uint64_t b = batch_digest(s);
        if (b != s.digest) {
            printf("FAIL %s: exp2f_array's digest is %016llx\n", s.what, static_cast<unsigned long long>(b));
            ++failures;
        }
    }
    printf("%s: %d failed\n", failures ? "FAILED" : "PASSED", failures);
    return failures ? 1 : 0;
}
