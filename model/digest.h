/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// digest.h - the FNV-1a-64 digest that condenses a run of exp2f results into
// one 64-bit value.  Pure integer code with no dependencies, so that the same
// digest can be formed on the host, under emulation and on bare metal.
//
// The digest of a run is the 64-bit FNV-1a hash of its results, each one
// 32-bit word, with every NaN folded to 0x7FC00000 (the sign and payload of
// a NaN result are the platform's).  Each step of FNV-1a is a bijection of
// the state for a fixed word and of the word for a fixed state, so two runs
// that differ in one result always have different digests.
#pragma once

#include <stdint.h>

namespace exp2f_sweep {

constexpr uint64_t fnv_basis = 0xCBF29CE484222325ull;
constexpr uint64_t fnv_prime = 0x100000001B3ull;

inline uint32_t fold_nan(uint32_t bits) { return (bits & 0x7FFFFFFFu) > 0x7F800000u ? 0x7FC00000u : bits; }

inline uint64_t fnv_step(uint64_t h, uint32_t word) { return (h ^ word) * fnv_prime; }

// Digest of f(p) for the n patterns p = first + i * stride, i = 0 .. n - 1,
// in wrapping 32-bit arithmetic.
template <class F>
uint64_t digest_range(F&& f, uint32_t first, uint32_t n, uint32_t stride = 1) {
    uint64_t h = fnv_basis;
    for (uint32_t i = 0; i < n; ++i) h = fnv_step(h, fold_nan(f(first + i * stride)));
    return h;
}

}  // namespace exp2f_sweep
