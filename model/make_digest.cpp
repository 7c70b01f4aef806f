// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// make_digest - computes the reference model's digest over all 2^32
// patterns and writes the digest file that the exhaustive test compares the
// library with.
//
//   make_digest OUTPUT [THREADS]
//
// Run through the build: cmake --build build/default --target regenerate-digest
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "exp2f_model.h"
#include "sweep.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_digest OUTPUT [THREADS]\n");
        return 2;
    }
    unsigned threads = exp2f_sweep::default_threads();
    if (argc == 3) {
        char* end;
        unsigned long n = std::strtoul(argv[2], &end, 10);
        if (*end || n == 0 || n > 1024) {
            std::fprintf(stderr, "make_digest: bad thread count '%s'\n", argv[2]);
            return 2;
        }
        threads = static_cast<unsigned>(n);
    }
    const auto start = std::chrono::steady_clock::now();
    std::mutex m;
    unsigned finished = 0;
    auto digests = exp2f_sweep::chunk_digests(exp2f_model::exp2f_bits, threads, [&](unsigned) {
        std::lock_guard<std::mutex> lock(m);
        if (++finished % 64 == 0)
            std::fprintf(stderr, "\rmake_digest: %u/%u chunks", finished, exp2f_sweep::chunk_count);
    });
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "\nmake_digest: %.1f s on %u threads\n", secs, threads);

    // Written to a temporary name and renamed, so that an interrupted run
    // leaves the old file intact.
    const std::string out = argv[1], tmp = out + ".tmp";
    if (!exp2f_sweep::write_digest_file(tmp, digests,
                                        "# Digest of the reference model of exp2f over all 2^32 binary32 patterns:\n"
                                        "# FNV-1a-64 per chunk of 2^20 consecutive patterns over the result patterns,\n"
                                        "# NaNs folded to 0x7fc00000; 'total' hashes the chunk digests in order.\n"
                                        "# Regenerate: cmake --build build/default --target regenerate-digest\n") ||
        std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "make_digest: cannot write %s\n", out.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    std::printf("total %016llx\n", static_cast<unsigned long long>(exp2f_sweep::combine(digests)));
    return 0;
}
