/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// stage_sweep.h - the check of a fast evaluation's stages on their own,
// over every argument of the main path that it takes (or every stride-th):
// its binary64 value y stays within the bound that its proof gives on
// |y - r|, r the exact steps' value (scalar/binary64_steps.h), and
// wherever its rounding test decides, y and r narrow to the same binary32
// value.  Prints how many arguments the test leaves to the exact steps and
// the largest |y - r| found.  A test program includes the evaluation's
// source (its stages have internal linkage) and passes an adapter:
//
//   struct Stage {
//       static constexpr unsigned lanes;     // arguments per evaluation
//       static constexpr Range range;        // the arguments it takes
//       static Context load();               // what it keeps in registers
//       // y[i] for x[i], i < lanes; bit i set where its test decides.
//       static std::uint32_t evaluate(const float* x, double* y, const Context& c);
//       // Optional: the test's definition on one lane's y, true where it
//       // leaves the rounding to the exact steps; then every lane's
//       // decision must be that (a test that reads another lane's y, or
//       // drops a lane, decides wrong where no result need show it).
//       static bool leaves(double y);
//   };
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "common/fpmode.h"
#include "scalar/binary64_steps.h"
#include "sweep.h"

namespace exp2f_stage {

// Arguments by the pattern without its sign, from first, up to
// positive_end for x > 0 and negative_end for x < 0.
struct Range {
    std::uint32_t first, positive_end, negative_end;
};
// The main path: 2^-25 < |x| < 128, and x > -150 (results below 2^-126).
inline constexpr Range main_path{exp2f_tiny + 1, 0x43000000, 0x43160000};
// The common step of a kernel that hands the others on: 2^-25 < |x| <= 126.
inline constexpr Range normal_results{exp2f_tiny + 1, exp2f_normal_limit + 1, exp2f_normal_limit + 1};

struct Report {
    std::uint32_t undecided = 0, beyond = 0, wrong = 0, misjudged = 0;
    double largest = 0;
    std::uint32_t largest_at = 0;
};

// exp2f's step 5 on a binary64 value for the argument ix: narrow_small
// for results below 2^-126.
inline float narrowed(std::uint32_t ix, double y) {
    return ix > exp2f_small_results ? narrow_small(y) : static_cast<float>(y);
}

template <class Stage>
Report sweep(double bound, std::uint32_t stride = 1) {
    constexpr Range range = Stage::range;
    constexpr std::uint32_t size = exp2f_sweep::chunk_size;
    constexpr std::uint32_t chunks = (range.negative_end - range.first + size - 1) / size;
    std::atomic<std::uint32_t> undecided{0}, beyond{0}, wrong{0}, misjudged{0};
    std::mutex m;
    Report total;
    exp2f_sweep::for_each_chunk(0, 2 * chunks, exp2f_sweep::default_threads(), [&](unsigned c) {
        // cppcheck-suppress unusedVariable ; a scope guard: its constructor and destructor do the work
        const exp2f_fpmode::DefaultMode mode;
        const auto context = Stage::load();
        const std::uint32_t sign = c < chunks ? 0 : 0x80000000, limit = sign ? range.negative_end : range.positive_end;
        const std::uint32_t lo = range.first + (c % chunks) * size;
        const std::uint32_t hi = lo + size < limit ? lo + size : limit;
        std::uint32_t n_undecided = 0, n_beyond = 0, n_wrong = 0, n_misjudged = 0, at = 0;
        double most = 0;
        for (std::uint32_t p = lo; p < hi; p += Stage::lanes * stride) {
            float x[Stage::lanes];
            double y[Stage::lanes];
            for (std::uint32_t i = 0; i < Stage::lanes; ++i)
                x[i] = std::bit_cast<float>((p + i * stride < hi ? p + i * stride : p) | sign);
            const std::uint32_t decided = Stage::evaluate(x, y, context);
            for (std::uint32_t i = 0; i < Stage::lanes && p + i * stride < hi; ++i) {
                const std::uint32_t ix = std::bit_cast<std::uint32_t>(x[i]);
                const double r = exact_unrounded(x[i]);
                const double ulps = std::fabs(y[i] - r) / std::ldexp(1.0, std::ilogb(y[i]) - 52);
                if (ulps > most) most = ulps, at = ix;
                if (ulps >= bound) ++n_beyond;
                if constexpr (requires { Stage::leaves(0.0); }) {
                    if (Stage::leaves(y[i]) == static_cast<bool>(decided >> i & 1)) {
                        if (n_misjudged++ == 0)
                            std::printf("x = 0x%08x (%a): y = %a, the test %s\n", ix, static_cast<double>(x[i]), y[i],
                                        decided >> i & 1 ? "decides, its definition does not"
                                                         : "leaves it, its definition decides");
                    }
                }
                if (!(decided >> i & 1))
                    ++n_undecided;
                else if (std::bit_cast<std::uint32_t>(narrowed(ix, y[i])) !=
                         std::bit_cast<std::uint32_t>(narrowed(ix, r)))
                    ++n_wrong;
            }
        }
        undecided += n_undecided;
        beyond += n_beyond;
        wrong += n_wrong;
        misjudged += n_misjudged;
        const std::lock_guard<std::mutex> lock(m);
        if (most > total.largest) total.largest = most, total.largest_at = at;
    });
    total.undecided = undecided, total.beyond = beyond, total.wrong = wrong, total.misjudged = misjudged;
    return total;
}

// The sweep's verdict, with its figures printed where print says.
inline void check(const Report& s, double bound, bool print) {
    if (print)
        std::printf(
            "%u arguments of the main path left to the exact steps; largest |y - r| %.3f ulp(y), at x = "
            "0x%08x\n",
            s.undecided, s.largest, s.largest_at);
    EXPECT_EQ(s.beyond, 0u) << "differences of " << bound << " ulp or more: the error bound does not hold";
    EXPECT_EQ(s.wrong, 0u) << "decided roundings that differ from the exact steps'";
    EXPECT_EQ(s.misjudged, 0u) << "lanes whose rounding test differs from its definition on their own y";
}

}  // namespace exp2f_stage
