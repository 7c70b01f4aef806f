// A self-checking program for every target, the bare-metal ones included:
// the library gives the committed bits for the edge cases (edge_cases.h) and
// for every integer power, and the reference model's committed digests over
// a sample of 2^20 patterns and the neighbourhoods of the thresholds
// (data/sample_digests.h).  Needs nothing but printf; exits with 0 if all
// checks pass.  C headers only: bare-metal toolchains may have a C library
// but no C++ one.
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

}  // namespace

int main() {
    int checks = 0;
    for (const exp2f_edge::Case& c : exp2f_edge::cases) {
        const uint32_t got = call(c.x);
        check(c.want == exp2f_edge::any_quiet_nan ? exp2f_edge::is_quiet_nan(got) : got == c.want,
              c.what, c.x, got);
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
    }
    printf("%s: %d failed\n", failures ? "FAILED" : "PASSED", failures);
    return failures ? 1 : 0;
}
