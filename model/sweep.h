/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// sweep.h - running a function of a binary32 pattern over all 2^32 patterns
// on all cores, and the digest that condenses its results.
//
// The patterns are cut into 4096 chunks of 2^20 consecutive patterns; worker
// threads take chunks in turn.  A chunk's digest is the 64-bit FNV-1a hash
// of its 2^20 results, each one 32-bit word, with every NaN folded to
// 0x7FC00000 (the sign and payload of a NaN result are the platform's).  Each
// step of FNV-1a is a bijection of the state for a fixed word and of the word
// for a fixed state, so a chunk whose results differ in one place always has
// a different digest.  The digest of the whole run is the FNV-1a hash of the
// 4096 chunk digests, each as its low and then its high 32-bit word.  The
// hash itself is in digest.h.
#pragma once

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "digest.h"

namespace exp2f_sweep {

constexpr unsigned chunk_bits = 20;
constexpr std::uint32_t chunk_size = 1u << chunk_bits;
constexpr unsigned chunk_count = 1u << (32 - chunk_bits);

inline std::uint64_t combine(const std::vector<std::uint64_t>& chunk_digests) {
    std::uint64_t h = fnv_basis;
    for (std::uint64_t d : chunk_digests) {
        h = fnv_step(h, static_cast<std::uint32_t>(d));
        h = fnv_step(h, static_cast<std::uint32_t>(d >> 32));
    }
    return h;
}

inline unsigned default_threads() {
    unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

// Calls work(c) for every chunk index c in [first_chunk, end_chunk), on
// `threads` threads; done(c) is called (from the worker, under no lock)
// after each chunk, e.g. to drive a progress display.
inline void for_each_chunk(unsigned first_chunk, unsigned end_chunk, unsigned threads,
                           const std::function<void(unsigned)>& work, const std::function<void(unsigned)>& done = {}) {
    std::atomic<unsigned> next{first_chunk};
    auto worker = [&] {
        for (unsigned c; (c = next.fetch_add(1)) < end_chunk;) {
            work(c);
            if (done) done(c);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
}

// The digests of all 4096 chunks of f over every pattern.
template <class F>
std::vector<std::uint64_t> chunk_digests(F f, unsigned threads = default_threads(),
                                         const std::function<void(unsigned)>& done = {}) {
    std::vector<std::uint64_t> digests(chunk_count);
    for_each_chunk(
        0, chunk_count, threads, [&](unsigned c) { digests[c] = digest_range(f, c * chunk_size, chunk_size); }, done);
    return digests;
}

// The committed digest file: comment lines starting with '#', then one line
// "CHUNK DIGEST" per chunk (decimal index, 16 hex digits), then
// "total DIGEST".
inline bool write_digest_file(const std::string& path, const std::vector<std::uint64_t>& d, const char* header) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "%s", header);
    for (unsigned c = 0; c < d.size(); ++c) std::fprintf(f, "%u %016" PRIx64 "\n", c, d[c]);
    std::fprintf(f, "total %016" PRIx64 "\n", combine(d));
    return std::fclose(f) == 0;
}

// Reads a digest file; false if it is missing or malformed (wrong count,
// or a total that does not match its chunks).
inline bool read_digest_file(const std::string& path, std::vector<std::uint64_t>& d) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    d.assign(chunk_count, 0);
    char line[256];
    unsigned seen = 0;
    bool total_ok = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned c;
        std::uint64_t v;
        if (line[0] == '#' || line[0] == '\n') continue;
        // sscanf's unreported overflow cannot pass: the total is checked against every chunk read.
        if (std::sscanf(line, "total %" SCNx64, &v) == 1) {  // NOLINT(cert-err34-c): see above
            total_ok = seen == chunk_count && v == combine(d);
        } else if (std::sscanf(line, "%u %" SCNx64, &c, &v) == 2  // NOLINT(cert-err34-c): see above
                   && c == seen && c < chunk_count) {
            d[c] = v;
            ++seen;
        } else {
            break;
        }
    }
    std::fclose(f);
    return total_ok;
}

}  // namespace exp2f_sweep
