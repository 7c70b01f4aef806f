// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// make_sample_digests - computes the reference model's digests over a sample
// of patterns small enough for an emulated or bare-metal target, and writes
// them as the C++ header that the portable self-check compiles in.
//
//   make_sample_digests OUTPUT
//
// The sample: a stride through all 2^32 patterns (every binade of both
// signs), and every pattern within 4096 of each threshold of the algorithm.
// Run through the build:
//   cmake --build build/default --target regenerate-sample-digests
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "digest.h"
#include "exp2f_model.h"

namespace {

struct Range {
    const char* what;
    std::uint32_t first, count, stride;
};

constexpr std::uint32_t stride = 4093;  // odd, so the low bits of the sample take every value
constexpr std::uint32_t strided_count = 0xFFFFFFFFu / stride + 1;  // 1,049,344 >= 2^20
constexpr std::uint32_t side = 4096;                               // patterns on each side of a threshold

constexpr Range around(const char* what, std::uint32_t threshold) { return {what, threshold - side, 2 * side, 1}; }

constexpr Range ranges[] = {
    {"strided through all patterns", 0, strided_count, stride},
    around("around +2^-25", 0x33000000),
    around("around -2^-25", 0xB3000000),
    around("around 128", 0x43000000),
    around("around -126", 0xC2FC0000),
    around("around -128", 0xC3000000),
    around("around -149", 0xC3150000),
    around("around -150", 0xC3160000),
    around("around +inf", 0x7F800000),
    around("around -inf", 0xFF800000),
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_digests OUTPUT\n");
        return 2;
    }
    const std::string out = argv[1], tmp = out + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "make_sample_digests: cannot write %s\n", tmp.c_str());
        return 1;
    }
    std::fprintf(f,
                 "// sample_digests.h - the reference model's digests (model/digest.h)\n"
                 "// over a sample of patterns: patterns first + i * stride, i < count.\n"
                 "// Written by model/make_sample_digests.cpp; do not edit.  Regenerate:\n"
                 "//   cmake --build build/default --target regenerate-sample-digests\n"
                 "#pragma once\n\n#include <stdint.h>\n\nnamespace exp2f_samples {\n\n"
                 "struct Sample {\n    const char* what;\n    uint32_t first, count, stride;\n"
                 "    uint64_t digest;\n};\n\ninline constexpr Sample samples[] = {\n");
    for (const Range& r : ranges) {
        const std::uint64_t d = exp2f_sweep::digest_range(exp2f_model::exp2f_bits, r.first, r.count, r.stride);
        std::fprintf(f, "    {\"%s\", 0x%08" PRIX32 ", %" PRIu32 ", %" PRIu32 ", 0x%016" PRIx64 "},\n", r.what, r.first,
                     r.count, r.stride, d);
    }
    std::fprintf(f, "};\n\n}  // namespace exp2f_samples\n");
    if (std::fclose(f) != 0 || std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "make_sample_digests: cannot write %s\n", out.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
