// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// check.cpp - see check.h; and the command exp2f check.
#include "check.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "cli.h"
#include "exp2f.h"
#include "exp2f_model.h"
#include "progress.h"
#include "sweep.h"

namespace exp2f_check {

using namespace exp2f_sweep;

// Two passes: the first digests every chunk of f on the worker threads without running the model;
// the second runs the model only inside chunks whose digest differs, on the calling thread.
Result by_digest(Bits f, Bits model, unsigned first_chunk, unsigned end_chunk, unsigned threads, Progress* progress) {
    Result r;
    // Sized for all chunks, not just the requested ones, so that the absolute chunk number indexes
    // both this and model_digest. A call writes only element c, so calls for different chunks need
    // no lock.
    std::vector<std::uint64_t> got(chunk_count);
    for_each_chunk(
        first_chunk, end_chunk, threads, [&](unsigned c) { got[c] = digest_range(f, c * chunk_size, chunk_size); },
        [&](unsigned) {
            if (progress) progress->advance(chunk_size);
        });
    // Widened before multiplying: the full range is 4096 * 2^20 = 2^32, which would wrap to 0 in
    // 32 bits.
    r.inputs = std::uint64_t{end_chunk - first_chunk} * chunk_size;
    for (unsigned c = first_chunk; c < end_chunk; ++c)
        if (got[c] != model_digest[c]) r.bad_chunks.push_back(c);
    // bad_chunks is in ascending order, so r.first fills from the lowest patterns up. The loop
    // stops once enough differences are held, so r.differing covers only the chunks visited and is
    // no total in this mode.
    for (unsigned c : r.bad_chunks) {
        if (r.first.size() >= shown_differences) break;
        r.differing += find_differences(f, model, c * chunk_size, chunk_size, r.first, shown_differences);
    }
    return r;
}

// Unlike by_digest, this honours a range that begins or ends inside a chunk, by clipping the work
// of the outer chunks.
Result by_model(Bits f, Bits model, std::uint64_t first, std::uint64_t end, unsigned threads, Progress* progress) {
    Result r;
    r.inputs = end - first;
    // Must come before end_chunk is computed: with end 0, end - 1 would wrap to a huge value.
    if (end <= first) return r;
    std::mutex m;
    const auto first_chunk = static_cast<unsigned>(first >> chunk_bits);
    // end is exclusive, so the last pattern is end - 1. For end = 0x100001 that is 0x100000, in
    // chunk 1, giving end_chunk 2; for end = 0x100000 it is 1.
    const auto end_chunk = static_cast<unsigned>(((end - 1) >> chunk_bits) + 1);
    for_each_chunk(first_chunk, end_chunk, threads, [&](unsigned c) {
        const std::uint64_t lo = std::max<std::uint64_t>(first, std::uint64_t{c} << chunk_bits);
        // 64-bit arithmetic is needed because the last chunk ends at 2^32.
        const std::uint64_t hi = std::min<std::uint64_t>(end, std::uint64_t{c + 1} << chunk_bits);
        // Local to the call, so the slow comparison runs outside the lock and only the merging is
        // serialised. Each chunk has the full limit, as the lowest differences overall may all lie
        // in one chunk.
        std::vector<Difference> found;
        const std::uint64_t n =
            find_differences(f, model, static_cast<std::uint32_t>(lo), hi - lo, found, shown_differences);
        if (progress) progress->advance(hi - lo);
        std::lock_guard<std::mutex> lock(m);
        r.differing += n;
        r.first.insert(r.first.end(), found.begin(), found.end());
    });
    // Chunks may finish in any order, so only after sorting by input does the cut below keep the
    // lowest ones, whatever the thread timing.
    std::sort(r.first.begin(), r.first.end(), [](const Difference& a, const Difference& b) { return a.x < b.x; });
    if (r.first.size() > shown_differences) r.first.resize(shown_differences);
    return r;
}

namespace {

constexpr const char* help_text =
    "usage: exp2f check [--model] [--threads N] [--range LO:HI]\n"
    "\n"
    "Checks that this library's exp2f gives, bit for bit, the results of the\n"
    "reference model of its algorithm (an MPFR model of each step) on every\n"
    "binary32 input.  NaN results count as alike whatever their sign and payload.\n"
    "\n"
    "By default the library's results are condensed into digests of 4096 chunks\n"
    "of 2^20 inputs and compared with the model's digests, which are built into\n"
    "this program (seconds).  Where a chunk differs, the model is run on it to\n"
    "show the first differing inputs.\n"
    "\n"
    "options:\n"
    "  --model           run the model itself on every input and compare point by\n"
    "                    point (about a minute on 15 cores for all inputs)\n"
    "  --range LO:HI     only the input patterns LO to HI inclusive, in hex; by\n"
    "                    digest the range is widened to whole chunks\n"
    "  --threads N       worker threads (default: one per CPU that the process\n"
    "                    may run on)\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 when no input differs, 1 when some do or the report cannot be\n"
    "written, 2 if an option is not understood.\n";

// Adapts the float function to the Bits signature; bit_cast carries the pattern across unchanged
// in both directions.
std::uint32_t library(std::uint32_t x) { return std::bit_cast<std::uint32_t>(::exp2f(std::bit_cast<float>(x))); }

}  // namespace

int main(int argc, char** argv) {
    bool use_model = false;
    unsigned threads = exp2f_cli::default_threads();
    std::uint64_t first = 0, end = 1ull << 32;
    const exp2f_cli::Command command{
        "check",
        help_text,
        {
            {"--model", nullptr, nullptr,
             [&](const char*) {
                 use_model = true;
                 return true;
             }},
            {"--threads", nullptr, "N", [&](const char* v) { return exp2f_cli::parse_threads(v, threads); },
             "a number from 1 to 1024"},
            {"--range", nullptr, "LO:HI", [&](const char* v) { return exp2f_cli::parse_range(v, first, end); },
             "LO:HI, two hex patterns with LO <= HI"},
        },
    };
    // A status of 0 or more ends the command with that exit code; a negative one means carry on
    // with the parsed options.
    if (const int status = exp2f_cli::parse(command, argc, argv); status >= 0) return status;
    std::vector<std::uint64_t> embedded(model_digest, model_digest + chunk_count);
    // Done in both modes, before any sweep, so a corrupted table is not reported as differences in
    // the library.
    if (combine(embedded) != model_digest_total) {
        std::fputs("exp2f check: the built-in digest is damaged (its total does not match)\n", stderr);
        return 1;
    }
    if (!use_model) {
        // Digests exist only for whole chunks, so the range grows outwards. Patterns 0x180000 to
        // 0x200000 (end 0x200001) become [0x100000, 0x300000), two chunks. Using end - 1 keeps an
        // end already on a boundary where it is.
        first = first >> chunk_bits << chunk_bits;
        end = ((end - 1) >> chunk_bits << chunk_bits) + chunk_size;
    }

    Result r;
    double secs;
    {
        // Constructed after the widening, so the total matches what the sweep advances by.
        Progress progress("exp2f check", end - first);
        r = use_model ? by_model(library, exp2f_model::exp2f_bits, first, end, threads, &progress)
                      : by_digest(library, exp2f_model::exp2f_bits, static_cast<unsigned>(first >> chunk_bits),
                                  static_cast<unsigned>(((end - 1) >> chunk_bits) + 1), threads, &progress);
        progress.finish();
        secs = progress.seconds();
    }

    std::string out;
    const bool all = first == 0 && end == (1ull << 32);
    const std::string what =
        (all ? "all " : "") + std::to_string(r.inputs) + " inputs" +
        (all ? ""
             : " (patterns " + exp2f_cli::bits_and_hex_float(static_cast<std::uint32_t>(first)) + " to " +
                   exp2f_cli::bits_and_hex_float(static_cast<std::uint32_t>(end - 1)) + ")");
    const char* how = use_model ? "compared point by point with the model run here"
                                : "compared through the model's digests of chunks of 2^20 inputs";
    // Each mode has its own verdict: by_model never fills bad_chunks, and in digest mode a chunk
    // whose digest differs is itself the failure.
    const bool ok = use_model ? r.differing == 0 : r.bad_chunks.empty();
    if (ok) {
        out += fmt::format("exp2f check: OK, {} give the reference model's results\n  ({}; {:.1f} s, {} threads)\n",
                           what, how, secs, threads);
    } else {
        if (use_model)
            out += fmt::format("exp2f check: FAILED, {} of {} differ from the reference model\n", r.differing, what);
        else
            out += fmt::format(
                "exp2f check: FAILED, {} of the {} chunks of 2^20 of {} differ from the reference model's digests\n",
                r.bad_chunks.size(), r.inputs >> chunk_bits, what);
        out += "first differing inputs:\n";
        for (const Difference& d : r.first)
            out += fmt::format("  x {} library {} model {}\n", exp2f_cli::bits_and_hex_float(d.x),
                               exp2f_cli::bits_and_hex_float(d.got), exp2f_cli::bits_and_hex_float(d.want));
    }
    // A report that cannot be written gives status 1 even when the check passed, so a caller never
    // takes lost output for success.
    if (!exp2f_cli::write_stdout("check", out, "the report")) return 1;
    return ok ? 0 : 1;
}

}  // namespace exp2f_check
