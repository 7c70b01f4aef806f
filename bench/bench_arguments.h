/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// bench_arguments.h - the argument sets of exp2f-bench, shared by the
// scalar (bench_exp2f.cpp) and batch (bench_exp2f_array.cpp) benchmarks so
// that both time the same arguments: 4096 per set, from one seed.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

namespace exp2f_bench {

constexpr std::size_t count = 4096;

struct Range {
    const char* name;
    float lo, hi;
    bool specials;  // one argument in 8 replaced by a special value
};
inline const Range ranges[] = {
    {"[-1,1]", -1, 1, false},
    {"[-20,20]", -20, 20, false},
    {"[-150,-126]", -150, -126, false},  // subnormal results
    {"mix", -20, 20, true},
};

inline std::vector<float> arguments(const Range& r) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> dist(r.lo, r.hi);
    const float special[] = {
        std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 1000.0f, -1000.0f, 0.0f, 0x1p-30f, 128.0f};
    std::vector<float> v(count);
    for (float& x : v) {
        x = dist(rng);
        if (r.specials && rng() % 8 == 0) x = special[rng() % 8];
    }
    return v;
}

}  // namespace exp2f_bench
