// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f rounding - what a caller gets from exp2f under each rounding mode
// (help_text below says what it prints).
//
// The library is called with the mode set, in blocks; the exact values are
// formed afterwards, under round-to-nearest (tools/exact.h).
#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "cli.h"
#include "commands.h"
#include "exact.h"
#include "exp2f.h"
#include "sweep.h"

namespace exp2f_rounding {

namespace {

// Measures exp2f under the four rounding modes and prints the findings as one table. For each mode
// in turn, main has measure sweep the patterns with a pool of threads, then evaluates a fixed list
// of edge inputs itself. Each worker collects its own Worst and merges it into the shared one
// under a mutex when no blocks are left. The rounding mode belongs to the thread, so whoever sets
// it returns to round-to-nearest before computing errors or formatting text.
struct Mode {
    int mode;
    const char* name;
};
const Mode modes[] = {
    {FE_TONEAREST, "to nearest"},
    {FE_UPWARD, "upward"},
    {FE_DOWNWARD, "downward"},
    {FE_TOWARDZERO, "toward zero"},
};

// Takes and returns bit patterns, so results are compared as integers; the calling thread's
// current rounding mode applies.
std::uint32_t call(std::uint32_t x) { return std::bit_cast<std::uint32_t>(exp2f(std::bit_cast<float>(x))); }

// Drops infinities, NaNs and everything from 128 (0x43000000) up, while a set sign bit lets every
// finite negative x through. So 0x42FFFFFF and 0xFF7FFFFF pass, 0x7F800000 does not.
bool finite_below_128(std::uint32_t x) {
    const std::uint32_t ax = x & 0x7FFFFFFF;
    return ax < 0x7F800000 && (x >> 31 || ax < 0x43000000);
}

// Serves both as one worker's tally and as the total for a mode. The error starts at -1 so that
// even a first error of 0 replaces it and records its x and y.
struct Worst {
    double err = -1;
    std::uint32_t x = 0, y = 0;
    std::uint64_t differ = 0, checked = 0;
    std::uint32_t apart = 0;  // the largest distance from the round-to-nearest result, in patterns
};

// Workers take blocks of indices from a shared counter until it passes the end, so faster threads
// simply do more blocks.
Worst measure(int mode, std::uint32_t stride, unsigned threads) {
    constexpr std::uint64_t block = 1 << 14;
    // The number of patterns, rounded up: stride 3 gives 1431655766, whose last index times 3 is
    // 4294967295. Index times stride therefore always fits in 32 bits.
    const std::uint64_t n = ((1ull << 32) + stride - 1) / stride;
    std::atomic<std::uint64_t> next{0};
    Worst all;
    std::mutex m;
    auto worker = [&] {
        Worst w;
        std::vector<std::uint32_t> xs, ys, near;
        // The counter runs past n by up to one block per thread, which its 64 bits hold without
        // wrapping.
        for (std::uint64_t b; (b = next.fetch_add(block)) < n;) {
            xs.clear();
            for (std::uint64_t i = b; i < std::min(n, b + block); ++i) {
                const auto x = static_cast<std::uint32_t>(i * stride);
                if (finite_below_128(x)) xs.push_back(x);
            }
            ys.resize(xs.size());
            near.resize(xs.size());
            // Only the library calls run under the mode under test. The inputs were gathered
            // before it, and the errors below need round-to-nearest.
            std::fesetround(mode);
            for (std::size_t i = 0; i < xs.size(); ++i) ys[i] = call(xs[i]);
            std::fesetround(FE_TONEAREST);
            for (std::size_t i = 0; i < xs.size(); ++i) near[i] = call(xs[i]);
            for (std::size_t i = 0; i < xs.size(); ++i) {
                const exp2f_exact::Error e = exp2f_exact::fast_error(exp2f_exact::fast_value(xs[i]), ys[i]);
                if (e.value > w.err) {
                    w.err = e.value;
                    w.x = xs[i];
                    w.y = ys[i];
                }
                // Compares patterns, so zeros of opposite sign would count as different.
                w.differ += ys[i] != near[i];
                // Finite non-negative results: the patterns are in the order of the values.
                if (ys[i] < 0x7F800000 && near[i] < 0x7F800000)
                    w.apart = std::max(w.apart, ys[i] > near[i] ? ys[i] - near[i] : near[i] - ys[i]);
                ++w.checked;
            }
        }
        // A worker that got no block merges harmlessly: its error is still -1 and its counts are
        // 0.
        const std::lock_guard<std::mutex> lock(m);
        // Equal errors go to the smallest pattern, whichever thread met it
        // (each thread meets its patterns in increasing order), so that the
        // table does not depend on the threads' timing.
        if (w.err > all.err || (w.err == all.err && w.x < all.x)) {
            all.err = w.err;
            all.x = w.x;
            all.y = w.y;
        }
        all.differ += w.differ;
        all.apart = std::max(all.apart, w.apart);
        all.checked += w.checked;
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);
    // The workers refer to this function's locals, so all must end before it returns; joining also
    // makes their merged totals visible here.
    for (auto& t : pool) t.join();
    return all;
}

// A stride, 1 to 2^32 - 1, in decimal.
bool parse_stride(const char* s, std::uint32_t& stride) {
    const std::string_view v(s);
    std::uint32_t n = 0;
    // Unlike strtoul, from_chars takes no leading space or sign for an unsigned number. 4294967296
    // fails as out of range, "16x" because the end is not reached, and 0 is refused because
    // measure divides by the stride. On failure the caller's value is unchanged.
    const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n, 10);
    if (ec != std::errc() || ptr != v.data() + v.size() || n == 0) return false;
    stride = n;
    return true;
}

constexpr const char* help_text =
    "usage: exp2f rounding [--stride N] [--threads N]\n"
    "\n"
    "Shows what a caller gets from this library's exp2f under each of the four\n"
    "rounding modes.  The results are defined under round-to-nearest; the routine\n"
    "neither reads nor sets the mode, so under another mode each of its\n"
    "operations rounds in that mode.\n"
    "\n"
    "Prints a table with one row per mode: the largest error against the exact\n"
    "2^x, in ulps of 2^x as `exp2f accuracy` measures it, over every N-th\n"
    "pattern that is a finite x < 128, and where it occurs; how many results\n"
    "differ from the round-to-nearest ones, and by how many patterns at most;\n"
    "and the results at the edges (overflow, underflow, |x| <= 2^-25, the\n"
    "subnormal range, the largest x below 128).\n"
    "\n"
    "options:\n"
    "  --stride N        every N-th pattern (default 16; 1 for all of them)\n"
    "  --threads N       worker threads (default: one per CPU that the process\n"
    "                    may run on)\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 on success, 2 if an option is not understood, 1 if the\n"
    "table cannot be written.\n";

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t stride = 16;
    unsigned threads = exp2f_cli::default_threads();
    const exp2f_cli::Command command{
        "rounding",
        help_text,
        {
            {"--stride", nullptr, "N", [&](const char* v) { return parse_stride(v, stride); },
             "a number from 1 to 4294967295"},
            {"--threads", nullptr, "N", [&](const char* v) { return exp2f_cli::parse_threads(v, threads); },
             "a number from 1 to 1024"},
        },
    };
    // A status of 0 or more is the exit code; a negative one means to go on with the options read.
    if (const int status = exp2f_cli::parse(command, argc, argv); status >= 0) return status;
    exp2f_exact::Mpfr mp;  // builds the fast path's tables once, before the workers

    // In order: 128, the largest finite x, -150, the lowest finite x, -149.5, the first value
    // above -150, 2^-25 and its negative, the smallest subnormals of both signs, and the largest x
    // below 128. They are evaluated whatever the stride; the first two lie outside the sweep.
    const std::uint32_t edges[] = {0x43000000, 0x7F7FFFFF, 0xC3160000, 0xFF7FFFFF, 0xC3158000, 0xC315FFFF,
                                   0x33000000, 0xB3000000, 0x00000001, 0x80000001, 0x42FFFFFF};
    std::string out = (stride == 1 ? std::string("every pattern") : fmt::format("every {}-th pattern", stride)) +
                      ", finite x < 128; errors in ulps of 2^x\n\n";
    out += "| mode | largest error | at x | result | results other than to nearest | farthest, in ulps |";
    for (std::uint32_t x : edges) out += fmt::format(" 0x{:08x} |", x);
    out += "\n|---|---|---|---|---|---|";
    // One divider cell for each edge column, matching the header and the cells that each row
    // appends.
    for (std::size_t i = 0; i < std::size(edges); ++i) out += "---|";
    out += "\n";
    for (const Mode& m : modes) {
        const Worst w = measure(m.mode, stride, threads);
        // The sweep's own error only selects the worst case; the figure printed is worked out
        // again from its x and y.
        const std::string text = mp.error_text(w.x, w.y, 6);
        out += fmt::format("| {} | {} | {} | 0x{:08x} | {} of {} | {} |", m.name, text,
                           exp2f_cli::bits_and_hex_float(w.x), w.y, w.differ, w.checked, w.apart);
        std::fesetround(m.mode);
        std::uint32_t ys[std::size(edges)];
        // Results are stored first, so that no formatting runs under the mode being tested.
        for (std::size_t i = 0; i < std::size(edges); ++i) ys[i] = call(edges[i]);
        // Needed before the next row too: threads started by measure begin with the mode of the
        // thread that creates them.
        std::fesetround(FE_TONEAREST);
        for (std::uint32_t y : ys) out += fmt::format(" 0x{:08x} |", y);
        out += "\n";
    }
    return exp2f_cli::write_stdout("rounding", out, "the table") ? 0 : 1;
}

}  // namespace exp2f_rounding
