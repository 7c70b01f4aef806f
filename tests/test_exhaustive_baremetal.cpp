// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// All 2^32 patterns on a bare-metal target, against the reference model's
// committed digest (data/exp2f_model.digest, read at configure time into
// the generated header model_digest.h): each chunk of 2^20 consecutive
// patterns is hashed as model/sweep.h hashes it and compared with the
// model's.  Prints the first chunks that differ; exits with 0 if none does.
// One thread, so it takes minutes under emulation (CTest label exhaustive).
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>

#include "digest.h"
#include "edge_cases.h"
#include "model_digest.h"

int main() {
    constexpr uint32_t chunk_size = uint32_t{1} << 20;
    constexpr unsigned chunks = 4096;
    static_assert(sizeof exp2f_model_chunk_digests / sizeof exp2f_model_chunk_digests[0] == chunks);
    unsigned failures = 0;
    for (unsigned c = 0; c < chunks; ++c) {
        const uint64_t d = exp2f_sweep::digest_range(exp2f_edge::call, c * chunk_size, chunk_size);
        if (d != exp2f_model_chunk_digests[c] && ++failures <= 10)
            printf("FAIL chunk %u (patterns 0x%08" PRIx32 " to 0x%08" PRIx32 "): digest %016llx, the model's %016llx\n",
                   c, c * chunk_size, c * chunk_size + (chunk_size - 1), static_cast<unsigned long long>(d),
                   static_cast<unsigned long long>(exp2f_model_chunk_digests[c]));
        if (c % 512 == 511) printf("%u of %u chunks\n", c + 1, chunks);
    }
    printf("%s: %u of %u chunks differ\n", failures ? "FAILED" : "PASSED", failures, chunks);
    return failures ? 1 : 0;
}
