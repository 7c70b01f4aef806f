/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// compare.h - finding and showing the inputs on which two functions of a
// binary32 pattern differ (NaN results folded, as in the digests), for the
// exhaustive test and the tool's check command.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "sweep.h"

namespace exp2f_sweep {

struct Difference {
    std::uint32_t x, got, want;
};

// Compares got(p) with want(p) for the n patterns p = first, first + 1, ...
// (n <= 2^32 - first); appends the first differences to out until it holds
// `limit` of them, and returns how many patterns differ in all.
template <class F, class G>
std::uint64_t find_differences(F&& got, G&& want, std::uint32_t first, std::uint64_t n, std::vector<Difference>& out,
                               std::size_t limit) {
    std::uint64_t count = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        const auto x = static_cast<std::uint32_t>(first + i);
        const std::uint32_t g = fold_nan(got(x)), w = fold_nan(want(x));
        if (g != w) {
            if (out.size() < limit) out.push_back({x, g, w});
            ++count;
        }
    }
    return count;
}

// " x 0x3d000000 (0x1p-5) library 0x3f82cd87 (0x1.059b0ep+0) model ..."
inline void print_difference(std::FILE* f, const Difference& d, const char* got_label, const char* want_label) {
    auto show = [f](const char* label, std::uint32_t b) {
        std::fprintf(f, " %s 0x%08x (%a)", label, b, static_cast<double>(std::bit_cast<float>(b)));
    };
    show("x", d.x);
    show(got_label, d.got);
    show(want_label, d.want);
    std::fputc('\n', f);
}

}  // namespace exp2f_sweep
