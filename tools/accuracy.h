/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// accuracy.h - the accuracy sweep: binary32 exp2f implementations against
// the correctly rounded 2^x, input by input, over all or part of the 2^32
// patterns, on as many threads as asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exact.h"

class Progress;

namespace exp2f_accuracy {

using Fn = float (*)(float);

struct Function {
    std::string name;  // "this library", "glibc 2.36"
    Fn fn;
};

struct Options {
    std::uint64_t first = 0, end = 1ull << 32;  // patterns [first, end)
    unsigned threads = 1;
    // false: every question goes to MPFR (for checking the fast path).
    bool fast_path = true;
};

// Classes of inputs reported on their own.  The others (finite x < 128)
// are the measured domain; zeros, underflow and subnormal results belong to
// it as well.
enum Row { row_nan, row_plus_inf, row_minus_inf, row_zero, row_overflow, row_underflow, row_subnormal, row_count };
extern const char* const row_names[row_count];

// The plot's sub-intervals: x in [-150, 128) in steps of 1/8.
constexpr int plot_bins = 278 * 8;
constexpr double plot_lo = -150, plot_step = 0.125;

struct Largest {
    bool found = false;
    std::uint32_t x = 0, y = 0, rounded = 0;  // input, result, correctly rounded
    std::uint64_t inputs = 0;                 // inputs with this same error
    bool inputs_at_least = false;             // more candidates than were kept
    std::string ulps;                         // the error, 9 significant digits
    double value = 0;
};

struct FunctionReport {
    std::uint64_t not_correctly_rounded = 0;  // over every input of the range
    std::uint64_t buckets[exp2f_exact::bucket_count] = {};
    Largest largest;
    std::uint64_t row_correct[row_count] = {};  // results equal to the correctly rounded one
    std::uint32_t row_first[row_count] = {};    // the result for the row's first input
    bool row_uniform[row_count] = {};           // every input of the row had that result
    std::vector<double> plot;                   // largest error per sub-interval, -1 if none
};

struct Report {
    Options options;
    std::uint64_t inputs = 0, measured = 0;  // all; finite x < 128
    std::uint64_t row_inputs[row_count] = {};
    std::vector<FunctionReport> functions;
    std::uint64_t differing = 0;    // inputs where the first two functions differ (NaNs folded)
    std::uint64_t slow_inputs = 0;  // inputs on which MPFR was needed
    double seconds = 0;
};

Report measure(const std::vector<Function>& functions, const Options& options, Progress* progress);

std::string text_report(const Report& r, const std::vector<Function>& functions);
std::string json_report(const Report& r, const std::vector<Function>& functions);
// A comment, a header line 'x_lo x_hi "name1" "name2"', then one line per
// sub-interval with at least one input; '?' where one function has none.
std::string plot_data(const Report& r, const std::vector<Function>& functions);

// The command: exp2f accuracy [options].  argv[0] is "accuracy".
int main(int argc, char** argv);

}  // namespace exp2f_accuracy
