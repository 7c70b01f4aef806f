/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// check.h - the exhaustive bit-identity check of exp2f against the
// reference model: through the model's digests built into the tool, or
// against the model itself.
#pragma once

#include <cstdint>
#include <vector>

#include "compare.h"

class Progress;

namespace exp2f_check {

using Bits = std::uint32_t (*)(std::uint32_t);

// The model's digests of the 4096 chunks of 2^20 patterns, and their total,
// as committed in tests/data/exp2f_model.digest.
extern const std::uint64_t model_digest[4096];
extern const std::uint64_t model_digest_total;

struct Result {
    std::uint64_t inputs = 0;
    std::vector<unsigned> bad_chunks;            // digest mode: chunks that differ
    std::uint64_t differing = 0;                 // model mode: inputs that differ
    std::vector<exp2f_sweep::Difference> first;  // the first differing inputs, in order
};

constexpr std::size_t shown_differences = 20;

// f's digests of chunks [first_chunk, end_chunk) against the model's; the
// first differing inputs of the differing chunks, found with `model`.
Result by_digest(Bits f, Bits model, unsigned first_chunk, unsigned end_chunk, unsigned threads, Progress* progress);
// f against `model` on every pattern of [first, end).
Result by_model(Bits f, Bits model, std::uint64_t first, std::uint64_t end, unsigned threads, Progress* progress);

}  // namespace exp2f_check
