// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// accuracy.cpp - see accuracy.h.
#include "accuracy.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <dlfcn.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif

#include "cli.h"
#include "exp2f.h"
#include "output_file.h"
#include "progress.h"
#include "sweep.h"

namespace exp2f_accuracy {

// Measures how far one or more exp2f functions are from the exact 2^x over a range of binary32
// patterns, then prints the result as text, JSON or plot data. Worker threads take chunks of the
// range and add to tallies of their own, which measure merges once the sweep has returned. A fast
// evaluation with a known margin settles most questions and MPFR takes those it leaves open; the
// largest error is settled among the retained candidates at the end. These labels are indexed by
// the Row values, so their order must stay that of the enumeration.
const char* const row_names[row_count] = {
    "NaN",
    "+inf",
    "-inf",
    "+0 and -0",
    "overflow: finite x >= 128",
    "underflow: x <= -150",
    "subnormal results: -150 < x < -126",
};

namespace {

using exp2f_exact::bound_count;
using exp2f_exact::bucket_count;
using exp2f_sweep::fold_nan;

// With the sign bit cleared, a pattern above this one is a NaN.
constexpr std::uint32_t plus_inf = 0x7F800000u;

// An input whose error may be the largest: the error is within `margin` of
// `value`.  The largest error is at least the largest value - margin seen
// (`floor`), so only inputs with value + margin >= floor are kept, and MPFR
// settles among them at the end.
struct Candidate {
    std::uint32_t x;
    double value, margin;
};

// Bounds the memory one thread spends on one function. Once an input has been dropped for lack of
// room, capped is set and the text report gives the count of equal errors as "at least".
constexpr std::size_t candidate_cap = 1 << 16;

// One thread's tallies for one function. As no other thread touches them during the sweep, the
// updates need neither locks nor atomics.
struct PartialFunction {
    std::uint64_t not_cr = 0, buckets[bucket_count] = {}, row_correct[row_count] = {};
    // The row's first input, none before one is met, and its result.
    std::optional<std::uint32_t> row_first_x[row_count];
    std::uint32_t row_first[row_count] = {};
    // Has no initializer here because an empty one would mean false; the constructor sets the
    // flags to true, and a differing result clears them.
    bool row_uniform[row_count];
    // Lies below any error, so that even a first error of exactly 0 passes both comparisons in
    // error.
    double floor = -1;
    std::vector<Candidate> candidates;
    std::size_t prune_at = 1024;
    bool capped = false;
    // A bin at -1 has met no input, which keeps it apart from a bin whose largest error is 0. The
    // parentheses matter: braces would ask for a list of two elements.
    std::vector<double> plot = std::vector<double>(plot_bins, -1.0);
    PartialFunction() { std::fill(std::begin(row_uniform), std::end(row_uniform), true); }

    // Notes one result for a table row. The comparison with the stored result comes before that
    // result can be replaced, so a difference is seen whichever of the two inputs has the smaller
    // pattern. NaNs are folded first and count as alike.
    void row(Row r, std::uint32_t x, std::uint32_t y, bool correct) {
        row_correct[r] += correct;
        if (row_first_x[r] && fold_nan(y) != fold_nan(row_first[r])) row_uniform[r] = false;
        if (!row_first_x[r] || x < *row_first_x[r]) {  // spans run in order within a thread
            row_first_x[r] = x;
            row_first[r] = y;
        }
    }

    // Files one measured error in the histogram, the candidate list and the plot. The floor is
    // raised before the input itself is tested against it, so the input that raises the floor
    // still qualifies, its value + margin being no less than its value - margin.
    void error(std::uint32_t x, double value, double margin, int bucket) {
        ++buckets[bucket];
        // For example, 0.50 with margin 0.01 raises the floor to 0.49. A later 0.48 with margin
        // 0.02 may reach 0.50 and is kept, while 0.47 with margin 0.01 reaches 0.48 at most and is
        // left out.
        if (value - margin > floor) {
            floor = value - margin;
            // Pruning can remove something new only after the floor has risen. The next threshold
            // is twice what survived, 6000 after 3000 survivors and 1024 after 300, so the cost of
            // the scans stays in proportion to the number of insertions.
            if (candidates.size() >= prune_at) {
                std::erase_if(candidates, [&](const Candidate& c) { return c.value + c.margin < floor; });
                prune_at = std::max<std::size_t>(1024, 2 * candidates.size());
            }
        }
        if (value + margin >= floor) {
            if (candidates.size() < candidate_cap)
                candidates.push_back({x, value, margin});
            else
                capped = true;
        }
        const double xd = std::bit_cast<float>(x);
        // The range test must precede the conversion to an index, since a negative quotient cannot
        // be converted to size_t. Within the range the truncation rounds down: with bins of 1/8
        // from -150, x = -149.75 gives 0.25 * 8 = 2, the third bin.
        if (xd >= plot_lo && xd < plot_lo + plot_bins * plot_step) {
            double& bin = plot[static_cast<std::size_t>((xd - plot_lo) * (1 / plot_step))];
            bin = std::max(bin, value);
        }
    }
};

// All that one thread gathers, with an Mpfr object of its own so that threads need not take turns
// at the slow decisions. fns must hold one entry per function before run_span is called.
struct Partial {
    std::uint64_t inputs = 0, measured = 0, row_inputs[row_count] = {}, differing = 0, slow = 0;
    std::vector<PartialFunction> fns;
    std::unique_ptr<exp2f_exact::Mpfr> mp = std::make_unique<exp2f_exact::Mpfr>();
};

// Goes from pattern to pattern, so that the signs of zeros and the payloads of NaNs remain visible
// to the comparisons.
std::uint32_t call(Fn f, std::uint32_t x) { return std::bit_cast<std::uint32_t>(f(std::bit_cast<float>(x))); }

// Evaluates n consecutive patterns from first with all the functions and adds the outcome to p. An
// input is either a special value, judged by its expected bits alone, or a finite x < 128, whose
// error is measured as well. The count has 64 bits because the whole range, 2^32 patterns, does
// not fit in 32.
void run_span(Partial& p, const std::vector<Function>& functions, const Options& o, std::uint32_t first,
              std::uint64_t n) {
    exp2f_exact::Mpfr& mp = *p.mp;
    const std::size_t nf = functions.size();
    // Holds one result per function, so there may be at most four functions.
    std::uint32_t y[4];
    for (std::uint64_t i = 0; i < n; ++i) {
        const auto x = static_cast<std::uint32_t>(first + i);
        for (std::size_t f = 0; f < nf; ++f) y[f] = call(functions[f].fn, x);
        ++p.inputs;
        // Compares the first two functions alone, with NaNs of different payloads taken as equal.
        if (nf >= 2 && fold_nan(y[0]) != fold_nan(y[1])) ++p.differing;

        const std::uint32_t ax = x & 0x7FFFFFFFu;
        Row special = row_count;
        std::uint32_t want = 0;
        // NaNs of both signs are taken out first, then the infinities. The last range, 0x43000000
        // (128.0) up to the sign bit, therefore holds finite x alone by the time it is tested.
        if (ax > plus_inf)
            special = row_nan;
        else if (x == plus_inf)
            special = row_plus_inf, want = plus_inf;
        else if (x == (plus_inf | 0x80000000u))
            special = row_minus_inf, want = 0;
        else if (x >= 0x43000000u && x < 0x80000000u)
            special = row_overflow, want = plus_inf;  // 2^x >= 2^128
        // row_count serves as the mark for "no row".
        if (special != row_count) {
            ++p.row_inputs[special];
            for (std::size_t f = 0; f < nf; ++f) {
                // For a NaN input a result that folds to 0x7FC00000 is correct, whatever its
                // payload. The other special rows compare bits, so -0 for -inf counts as wrong.
                const bool correct = special == row_nan ? fold_nan(y[f]) == 0x7FC00000u : y[f] == want;
                p.fns[f].not_cr += !correct;
                p.fns[f].row(special, x, y[f], correct);
            }
            // Special values count towards the results not correctly rounded, but not towards the
            // measured inputs, the histogram or the plot.
            continue;
        }

        // Finite x < 128: 2^x is below the overflow threshold.
        ++p.measured;
        // Among negative numbers a larger pattern is a smaller x, so x >= 0xC3160000 means x <=
        // -150 and x > 0xC2FC0000 means x < -126; the order of the tests leaves -150 < x < -126 to
        // the last. At x = -150 the exact value is half of 2^-149, a tie that rounds to the even
        // neighbour, 0. These inputs belong to a row and are measured too.
        Row row = row_count;
        if (ax == 0)
            row = row_zero;
        else if (x >= 0xC3160000u)
            row = row_underflow;
        else if (x > 0xC2FC0000u)
            row = row_subnormal;
        if (row != row_count) ++p.row_inputs[row];

        exp2f_exact::Fast v{};
        std::uint32_t cr;
        bool fast = o.fast_path;
        if (fast) {
            v = exp2f_exact::fast_value(x);
            // The fast value carries an uncertainty. Where that leaves the rounding open,
            // fast_rounded returns false and MPFR supplies the reference result instead.
            if (!exp2f_exact::fast_rounded(v, cr)) {
                cr = mp.rounded(x);
                ++p.slow;
            }
        } else {
            cr = mp.rounded(x);
        }
        for (std::size_t f = 0; f < nf; ++f) {
            PartialFunction& pf = p.fns[f];
            const bool correct = y[f] == cr;
            pf.not_cr += !correct;
            if (row != row_count) pf.row(row, x, y[f], correct);
            double value, margin;
            // Stays negative until the bucket is known. The fast error cannot always tell on which
            // side of a bucket's bound it lies, and MPFR then chooses the bucket.
            int bucket = -1;
            if (fast) {
                const exp2f_exact::Error e = exp2f_exact::fast_error(v, y[f]);
                value = e.value;
                margin = e.margin;
                bucket = exp2f_exact::fast_bucket(e);
                if (bucket < 0) ++p.slow;
            } else {
                value = mp.error(x, y[f]);
                // Allows for the rounding of MPFR's error to a double, so that near ties remain
                // candidates for the exact comparison. An infinite error gets margin 0, because
                // inf - inf would be a NaN, which fails both comparisons with the floor.
                margin = std::isinf(value) ? 0 : 0x1p-50 * value + 0x1p-100;
            }
            if (bucket < 0) bucket = mp.bucket(x, y[f]);
            pf.error(x, value, margin, bucket);
        }
    }
}

// The largest error among the candidates, settled exactly; ties go to the
// smallest pattern.
Largest settle(std::vector<Candidate> c, bool capped, Fn fn, exp2f_exact::Mpfr& mp) {
    Largest l;
    if (c.empty()) return l;
    l.inputs_at_least = capped;
    // Ascending patterns, together with the strict s > 0 below, let the smallest x win a tie. They
    // also make the outcome independent of how the threads shared the work.
    std::sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) { return a.x < b.x; });
    l.found = true;
    l.x = c[0].x;
    // Candidates keep the input alone, so the function is called again; it must return the same
    // bits as during the sweep.
    l.y = call(fn, l.x);
    l.inputs = 1;
    for (std::size_t i = 1; i < c.size(); ++i) {
        const std::uint32_t y = call(fn, c[i].x);
        // The estimates have served their purpose once the list is made. The order of two errors
        // is decided here by MPFR, and a new largest starts the count of equal errors again from
        // 1.
        const int s = mp.compare_errors(c[i].x, y, l.x, l.y);
        if (s > 0) {
            l.x = c[i].x;
            l.y = y;
            l.inputs = 1;
        } else if (s == 0) {
            ++l.inputs;
        }
    }
    l.rounded = mp.rounded(l.x);
    l.value = mp.error(l.x, l.y);
    l.ulps = mp.error_text(l.x, l.y, 9);
    return l;
}

}  // namespace

// Runs the sweep over patterns o.first to o.end - 1, then merges the threads' tallies and settles
// the largest errors on the calling thread. progress may be null. The merge reads the tallies
// without the mutex, so it must stay after for_each_chunk has finished.
Report measure(const std::vector<Function>& functions, const Options& o, Progress* progress) {
    Report r;
    r.options = o;
    const std::size_t nf = functions.size();
    std::mutex m;
    std::map<std::thread::id, std::unique_ptr<Partial>> partials;
    // Finds or creates the calling thread's tallies. The lock covers the map alone: the Partial
    // lives on the heap, so the reference stays good while other threads insert theirs. It is
    // taken once per chunk, not once per input.
    auto mine = [&]() -> Partial& {
        std::lock_guard<std::mutex> lock(m);
        auto& p = partials[std::this_thread::get_id()];
        if (!p) {
            p = std::make_unique<Partial>();
            p->fns.resize(nf);
        }
        return *p;
    };
    const auto start = std::chrono::steady_clock::now();
    // For an empty range, end - 1 below would not be a pattern of the range.
    if (o.end > o.first) {
        using exp2f_sweep::chunk_bits;
        const auto first_chunk = static_cast<unsigned>(o.first >> chunk_bits);
        // Rounds up: a range that ends inside a chunk includes that chunk, while one that ends on
        // a boundary does not start the next.
        const auto end_chunk = static_cast<unsigned>(((o.end - 1) >> chunk_bits) + 1);
        exp2f_sweep::for_each_chunk(first_chunk, end_chunk, o.threads, [&](unsigned c) {
            // Trims the first and last chunks to the range asked for. The shifts are done in 64
            // bits because the end of the last chunk is 2^32, which would become 0 in 32.
            const std::uint64_t lo = std::max<std::uint64_t>(o.first, std::uint64_t{c} << chunk_bits);
            const std::uint64_t hi = std::min<std::uint64_t>(o.end, std::uint64_t{c + 1} << chunk_bits);
            run_span(mine(), functions, o, static_cast<std::uint32_t>(lo), hi - lo);
            if (progress) progress->advance(hi - lo);
        });
    }

    // Merge.
    r.functions.resize(nf);
    for (std::size_t f = 0; f < nf; ++f) {
        FunctionReport& fr = r.functions[f];
        fr.plot.assign(plot_bins, -1.0);
        std::optional<std::uint32_t> first_x[row_count];
        std::fill(std::begin(fr.row_uniform), std::end(fr.row_uniform), true);
        double floor = -1;
        bool capped = false;
        // The floor over all threads has to be complete before candidates are filtered below: one
        // thread's largest error rules out candidates that another thread had to keep.
        for (auto& [id, p] : partials) floor = std::max(floor, p->fns[f].floor), capped |= p->fns[f].capped;
        std::vector<Candidate> candidates;
        for (auto& [id, p] : partials) {
            const PartialFunction& pf = p->fns[f];
            fr.not_correctly_rounded += pf.not_cr;
            for (int b = 0; b < bucket_count; ++b) fr.buckets[b] += pf.buckets[b];
            for (int k = 0; k < row_count; ++k) {
                fr.row_correct[k] += pf.row_correct[k];
                if (!pf.row_first_x[k]) continue;
                if (!pf.row_uniform[k]) fr.row_uniform[k] = false;
                // A thread's flag speaks for its own inputs, so the threads' first results are
                // compared with each other too, before the smaller pattern takes over as the row's
                // first.
                if (first_x[k] && fold_nan(pf.row_first[k]) != fold_nan(fr.row_first[k])) fr.row_uniform[k] = false;
                if (!first_x[k] || *pf.row_first_x[k] < *first_x[k]) {
                    first_x[k] = pf.row_first_x[k];
                    fr.row_first[k] = pf.row_first[k];
                }
            }
            for (int b = 0; b < plot_bins; ++b) fr.plot[b] = std::max(fr.plot[b], pf.plot[b]);
            for (const Candidate& c : pf.candidates)
                if (c.value + c.margin >= floor) candidates.push_back(c);
        }
        exp2f_exact::Mpfr mp;
        fr.largest = settle(std::move(candidates), capped, functions[f].fn, mp);
    }
    for (auto& [id, p] : partials) {
        r.inputs += p->inputs;
        r.measured += p->measured;
        r.differing += p->differing;
        r.slow_inputs += p->slow;
        for (int k = 0; k < row_count; ++k) r.row_inputs[k] += p->row_inputs[k];
    }
    // The time includes the merge and the exact settling, not the sweep alone.
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

// ---------------------------------------------------------------------------
// Output.

namespace {

// Buckets are closed above, so an error equal to a bound belongs to the lower bucket; the first
// includes 0 and the last has no upper end.
std::string bucket_label(int b) {
    using exp2f_exact::bucket_bounds;
    if (b == 0) return fmt::format("[0, {}]", bucket_bounds[0].text);
    if (b == bound_count) return fmt::format("> {}", bucket_bounds[bound_count - 1].text);
    return fmt::format("({}, {}]", bucket_bounds[b - 1].text, bucket_bounds[b].text);
}

// Tests bits rather than values, since +0 and -0 compare equal as floats.
std::string result_name(std::uint32_t y) {
    if (fold_nan(y) == 0x7FC00000u) return "NaN";
    if (y == plus_inf) return "+inf";
    if (y == 0) return "+0";
    if (y == 0x80000000u) return "-0";
    return exp2f_cli::bits_and_hex_float(y);
}

// "+inf (all)", "NaN", "1 (0x3f800000)" ...
std::string row_result(const FunctionReport& f, Row k, std::uint64_t inputs) {
    // The stored first result means nothing for a row without inputs. The caller uses this text
    // for a row whose results are all alike and writes "various" otherwise.
    if (inputs == 0) return "-";
    std::string s = result_name(f.row_first[k]);
    if (f.row_first[k] == 0x3F800000u) s = "1";
    if (inputs > 1) s += " (all)";
    return s;
}

using Json = nlohmann::ordered_json;

// JSON text for any value: control characters escaped, and bytes that are
// not UTF-8 (a function's name is the platform's text) replaced by U+FFFD
// rather than refused.
std::string json_text(const Json& j, int indent = -1) {
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string json_bits(std::uint32_t b) { return fmt::format("0x{:08x}", b); }
std::string json_hex_float(std::uint32_t b) {
    return fmt::format("{:a}", static_cast<double>(std::bit_cast<float>(b)));
}

// Right-trimmed, as the text report's lines are.
void trim(std::string& line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
}

}  // namespace

// Lays out one column per function. r must come from measure with the same functions in the same
// order, because names and results are matched by index.
std::string text_report(const Report& r, const std::vector<Function>& fns) {
    std::string s;
    const std::size_t nf = fns.size();
    s += fmt::format("exp2f accuracy: {} inputs, patterns 0x{:08x} to 0x{:08x}, {} threads, {:.1f} s\n", r.inputs,
                     r.options.first, r.options.end - 1, r.options.threads, r.seconds);
    s += "reference: 2^x from MPFR, correctly rounded to binary32 (round to nearest, subnormals);\n"
         "error: |result - 2^x| in ulps of the binade of the exact 2^x\n\n";
    auto row = [&](const std::string& label, auto cell) {
        std::string line = fmt::format("{:<36}", label);
        for (std::size_t f = 0; f < nf; ++f) line += fmt::format("  {:<28}", cell(f));
        trim(line);
        s += line + "\n";
    };
    row("", [&](std::size_t f) { return fns[f].name; });
    row("not correctly rounded", [&](std::size_t f) { return std::to_string(r.functions[f].not_correctly_rounded); });
    row("largest error (ulps)",
        [&](std::size_t f) { return r.functions[f].largest.found ? r.functions[f].largest.ulps : std::string("-"); });
    s += fmt::format("\nerrors of the {} results for finite x < 128:\n", r.measured);
    for (int b = 0; b < bucket_count; ++b)
        row("  " + bucket_label(b), [&](std::size_t f) { return std::to_string(r.functions[f].buckets[b]); });

    // Each heading below stands only above lines of its own: a range may
    // hold no finite x < 128, or no special value.
    if (std::any_of(r.functions.begin(), r.functions.end(), [](const FunctionReport& f) { return f.largest.found; }))
        s += "\nlargest error:\n";
    for (std::size_t f = 0; f < nf; ++f) {
        const Largest& l = r.functions[f].largest;
        if (!l.found) continue;
        s += fmt::format("  {}: {} ulps at x = {}\n", fns[f].name, l.ulps, exp2f_cli::bits_and_hex_float(l.x));
        s += fmt::format("    result {}, correctly rounded {}", exp2f_cli::bits_and_hex_float(l.y),
                         exp2f_cli::bits_and_hex_float(l.rounded));
        s += l.inputs > 1
                 ? fmt::format("; the same error at {}{} inputs\n", l.inputs_at_least ? "at least " : "", l.inputs)
                 : "\n";
    }

    if (std::any_of(std::begin(r.row_inputs), std::end(r.row_inputs), [](std::uint64_t n) { return n > 0; }))
        s += "\nspecial values (inputs: result, how many correctly rounded):\n";
    for (int k = 0; k < row_count; ++k) {
        const auto K = static_cast<Row>(k);
        const std::uint64_t n = r.row_inputs[k];
        if (n == 0) continue;
        std::string line = fmt::format("  {:<44}", fmt::format("{} ({})", row_names[k], n));
        for (std::size_t f = 0; f < nf; ++f) {
            const FunctionReport& fr = r.functions[f];
            std::string cell = fr.row_uniform[K] ? row_result(fr, K, n) : std::string("various");
            // The suffix tells how many results were correct, which is separate from their being
            // alike: a function that returns the same wrong value throughout shows "(all), 0".
            cell += fr.row_correct[k] == n ? ", all" : fmt::format(", {}", fr.row_correct[k]);
            line += fmt::format("  {:<26}", cell);
        }
        trim(line);
        s += line + "\n";
    }
    if (nf >= 2)
        s +=
            fmt::format("\ninputs on which {} and {} differ (NaNs alike): {}\n", fns[0].name, fns[1].name, r.differing);
    return s;
}

std::string json_report(const Report& r, const std::vector<Function>& fns) {
    Json j;
    j["first"] = json_bits(static_cast<std::uint32_t>(r.options.first));
    j["last"] = json_bits(static_cast<std::uint32_t>(r.options.end - 1));
    j["inputs"] = r.inputs;
    j["measured"] = r.measured;
    j["threads"] = r.options.threads;
    // Keeps two decimals: 12.3456 becomes 1234.56, then 1235, then 12.35.
    j["seconds"] = std::round(r.seconds * 100) / 100;
    j["mpfr_inputs"] = r.slow_inputs;
    Json& buckets = j["buckets"] = Json::array();
    for (int b = 0; b < bucket_count; ++b) buckets.push_back(bucket_label(b));
    // An ordered_json object stores its members in a vector, so adding a key to j can move the
    // earlier ones. The buckets reference is finished with before this insertion, and functions
    // must not be used once differing_inputs has been added.
    Json& functions = j["functions"] = Json::array();
    for (std::size_t f = 0; f < fns.size(); ++f) {
        const FunctionReport& fr = r.functions[f];
        const Largest& l = fr.largest;
        Json fj;
        fj["name"] = fns[f].name;
        fj["not_correctly_rounded"] = fr.not_correctly_rounded;
        if (l.found)
            fj["largest_error"] = {{"ulps", l.ulps},
                                   {"x", json_bits(l.x)},
                                   {"x_hex_float", json_hex_float(l.x)},
                                   {"result", json_bits(l.y)},
                                   {"correctly_rounded", json_bits(l.rounded)},
                                   {"inputs", l.inputs}};
        else
            fj["largest_error"] = nullptr;
        fj["histogram"] = fr.buckets;
        Json& special = fj["special"] = Json::array();
        for (int k = 0; k < row_count; ++k) {
            Json row = {{"class", row_names[k]}, {"inputs", r.row_inputs[k]}};
            // Without inputs there is no first result to show, so the fields that describe results
            // are left out and the count of 0 stands alone.
            if (r.row_inputs[k]) {
                row["first_result"] = json_bits(fr.row_first[k]);
                row["all_alike"] = fr.row_uniform[k];
                row["correctly_rounded"] = fr.row_correct[k];
            }
            special.push_back(std::move(row));
        }
        functions.push_back(std::move(fj));
    }
    j["differing_inputs"] = r.differing;
    return json_text(j, 2) + "\n";
}

// Writes a comment line, a line of column names and one line per plot bin. The names are quoted as
// JSON strings, since one such as "this library" would otherwise read as two columns.
std::string plot_data(const Report& r, const std::vector<Function>& fns) {
    std::string s = "# exp2f accuracy --plot-data: the largest error in ulps per 1/8 of x\nx_lo x_hi";
    for (const Function& f : fns) {
        s += ' ';
        s += json_text(f.name);
    }
    s += "\n";
    for (int b = 0; b < plot_bins; ++b) {
        bool any = false;
        std::string line = fmt::format("{:.4f} {:.4f}", plot_lo + b * plot_step, plot_lo + (b + 1) * plot_step);
        for (std::size_t f = 0; f < fns.size(); ++f) {
            const double v = r.functions[f].plot[b];
            any |= v >= 0;
            line += v < 0 ? std::string(" ?") : fmt::format(" {:.9g}", v);
        }
        // Bins that no input reached are omitted, so a run with --range yields lines for its own
        // part of x alone.
        if (any) s += line + "\n";
    }
    return s;
}

// ---------------------------------------------------------------------------
// The command.

namespace {

// The options described here are parsed by the table in run, and the exit statuses come from there
// too; a change to one needs the other.
constexpr const char* help_text =
    "usage: exp2f accuracy [--threads N] [--range LO:HI] [--json] [--plot-data FILE]\n"
    "\n"
    "Compares this library's exp2f, and the platform's exp2f from libm.so.6, with\n"
    "the correctly rounded 2^x (MPFR) on every binary32 input, on all the CPUs\n"
    "that the process may run on, and reports for each: how many results are\n"
    "not correctly rounded; the largest error in ulps and where it occurs; a\n"
    "histogram of the errors; the results for special values; and how many\n"
    "inputs the two differ on.\n"
    "\n"
    "The error of a result y for the exact value E = 2^x is |y - E| / ulp(E),\n"
    "where ulp(E) = 2^(max(e, -126) - 23) for 2^e <= E < 2^(e+1): the spacing of\n"
    "the binary32 numbers in the binade that contains E (2^-149 for subnormal\n"
    "and smaller values).  Errors are measured for finite x < 128; x >= 128 and\n"
    "infinities and NaNs are reported as special values.\n"
    "\n"
    "options:\n"
    "  --threads N       worker threads (default: one per CPU that the process\n"
    "                    may run on, as taskset or a cpuset leaves it)\n"
    "  --range LO:HI     only the input patterns LO to HI inclusive, in hex\n"
    "                    (e.g. 3f800000:3fffffff for x in [1, 2))\n"
    "  --json            print the report as JSON\n"
    "  --plot-data FILE  also write the largest error per 1/8 of x over\n"
    "                    [-150, 128) to FILE, for docs/accuracy.gp (see below)\n"
    "  --no-fast-path    decide everything with MPFR (slow; for checking the\n"
    "                    double-double evaluation that normally decides)\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "\n"
    "FILE is replaced whole or not at all: the data goes to a new temporary file\n"
    "beside it, renamed over FILE once complete; a file replaced keeps its\n"
    "permissions.  A symbolic link is written through to its target (a dangling\n"
    "link's target is created), and a FIFO or a device is written in place.\n"
    "With FILE - (or /dev/stdout), the plot data goes to stdout and the report\n"
    "to stderr (./- names a file of that name).  A FILE that cannot be written\n"
    "(a missing directory, a directory, a file in a sticky directory such as\n"
    "/tmp that another user owns) is reported before the run.\n"
    "\n"
    "Progress goes to stderr.  Exit status: 0 on success, 2 if an option is not\n"
    "understood, 1 if the report or the plot data cannot be written (the report\n"
    "is written in either case).\n";

// Carries the command from its options to its exit status: parse, check the plot file, collect the
// functions, measure, write the plot data, write the report.
int run(int argc, char** argv) {
    Options o;
    o.threads = exp2f_cli::default_threads();
    bool json = false;
    std::string plot_file;
    const exp2f_cli::Command command{
        "accuracy",
        help_text,
        {
            {"--json", nullptr, nullptr,
             [&](const char*) {
                 json = true;
                 return true;
             }},
            {"--no-fast-path", nullptr, nullptr,
             [&](const char*) {
                 o.fast_path = false;
                 return true;
             }},
            {"--threads", nullptr, "N", [&](const char* v) { return exp2f_cli::parse_threads(v, o.threads); },
             "a number from 1 to 1024"},
            {"--range", nullptr, "LO:HI", [&](const char* v) { return exp2f_cli::parse_range(v, o.first, o.end); },
             "LO:HI, two hex patterns with LO <= HI"},
            {"--plot-data", nullptr, "FILE",
             [&](const char* v) {
                 plot_file = v;
                 // An empty name is refused here because an empty plot_file means below that no
                 // plot was asked for.
                 return !plot_file.empty();
             },
             "a file name"},
        },
    };
    // A status of 0 or more means that the command ends here; a negative one lets it go on.
    if (const int status = exp2f_cli::parse(command, argc, argv); status >= 0) return status;
    // A plot file that cannot be written is reported before the long run.
    if (!plot_file.empty()) {
        if (const std::string error = exp2f_output::check(plot_file); !error.empty()) {
            std::fprintf(stderr, "exp2f accuracy: %s\n", error.c_str());
            return 1;
        }
    }

    std::vector<Function> fns{{"this library", ::exp2f}};
    std::string platform = "the platform's exp2f";
    // Looking the symbol up through this handle gives libm's own exp2f, where a plain call would
    // give the one linked into the program. The handle stays open because the function pointer is
    // used until the end of the run.
    if (void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL)) {
        if (void* sym = dlsym(libm, "exp2f")) {
#if defined(__GLIBC__)
            platform = std::string("glibc ") + gnu_get_libc_version();
#else
            platform = "libm.so.6";
#endif
            fns.push_back({platform, reinterpret_cast<Fn>(sym)});
        }
    }
    // The run goes on with one function; the line on differing inputs is then left out of the text
    // report.
    if (fns.size() < 2) std::fprintf(stderr, "exp2f accuracy: no exp2f in libm.so.6; reporting this library alone\n");

    Report r;
    {
        // The block ends the progress display's life before any report is written.
        Progress progress("exp2f accuracy", o.end - o.first);
        r = measure(fns, o, &progress);
    }
    const std::string out = json ? json_report(r, fns) : text_report(r, fns);
    // The plot data is written before the report, which follows even if
    // the plot data could not be written, on stderr when the plot data
    // went to stdout (--plot-data -).
    bool plot_written = true;
    const bool plot_to_stdout = !plot_file.empty() && exp2f_output::is_stdout(plot_file);
    if (!plot_file.empty()) {
        if (const std::string error = exp2f_output::write(plot_file, plot_data(r, fns)); !error.empty()) {
            std::fprintf(stderr, "exp2f accuracy: %s\n", error.c_str());
            plot_written = false;
        }
    }
    // A failure to write the plot data does not suppress the report, but either failure makes the
    // exit status 1.
    const bool report_written = exp2f_cli::write_to(plot_to_stdout ? stderr : stdout, "accuracy", out, "the report");
    return plot_written && report_written ? 0 : 1;
}

}  // namespace

// Lies inside the namespace, so it is an ordinary function that a caller must invoke, not the
// program's entry point.
int main(int argc, char** argv) {
    // What the libraries throw (memory exhausted) ends the command with one
    // line and status 1.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exp2f accuracy: %s\n", e.what());
        return 1;
    }
}

}  // namespace exp2f_accuracy
