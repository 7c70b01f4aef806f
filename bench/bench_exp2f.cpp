// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f-bench - this library's exp2f beside the platform's exp2f, in one
// run, over several argument ranges (exp2f_array: bench_exp2f_array.cpp).
//
//   throughput  independent calls over 4096 arguments
//   latency     each argument depends on the previous result, so calls
//               cannot overlap
//   (both for exp2f as the library dispatches it, for each scalar variant
//   called directly, "exact", "fast" where the processor has FMA and
//   "fast_avx512" where it has AVX-512F and DQ, and for the platform's)
//
// The platform's exp2f is loaded from its libm with dlopen, since this
// library's definition takes the name exp2f in this program.  Both scalar
// routines are called through a function pointer, so both pay the same call
// overhead.  Unless the command line says otherwise, each benchmark runs 5
// times with the repetitions of all benchmarks interleaved in random order,
// and the summary at the end gives medians: ns per element and, for each,
// the platform's scalar time divided by this one (above 1: faster than the
// platform).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "exp2f.h"
#include "exp2f_dispatch.h"
#include "bench_arguments.h"

namespace {

using exp2f_bench::arguments;
using exp2f_bench::count;
using exp2f_bench::Range;
using exp2f_bench::ranges;

using Fn = float (*)(float);

Fn platform_exp2f() {
    static Fn fn = [] {
        void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
        return libm ? reinterpret_cast<Fn>(dlsym(libm, "exp2f")) : nullptr;
    }();
    return fn;
}

void throughput(benchmark::State& state, Fn fn, const Range& r) {
    if (!fn) return state.SkipWithError("platform exp2f not found");
    const std::vector<float> xs = arguments(r);
    for (auto _ : state)
        for (float x : xs) benchmark::DoNotOptimize(fn(x));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void latency(benchmark::State& state, Fn fn, const Range& r) {
    if (!fn) return state.SkipWithError("platform exp2f not found");
    const std::vector<float> xs = arguments(r);
    float y = 0;
    for (auto _ : state)
        for (float x : xs) {
            // exp2f's results have a clear sign bit (NaN aside), so this
            // XOR changes nothing, but the compiler cannot know it.
            const auto dep = std::bit_cast<std::uint32_t>(y) >> 31;
            y = fn(std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) ^ dep));
        }
    benchmark::DoNotOptimize(y);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

struct Scalar {
    const char* name;
    Fn fn;
};
// exp2f as dispatched, each scalar variant forced, and the platform's.
std::vector<Scalar> scalars() {
    std::vector<Scalar> v{{"exp2f", &exp2f}, {"exact", &exp2f_exact}};
#if EXP2F_FAST_ENTRY == 1
    exp2f_cpu::init();
    if (exp2f_cpu::runs_exp2f_fast()) v.push_back({"fast", &exp2f_fast});
    if (exp2f_cpu::runs_exp2f_fast_avx512()) v.push_back({"fast_avx512", &exp2f_fast_avx512});
#elif EXP2F_FAST_ENTRY == 2
    v.push_back({"fast", &exp2f_fast});
#endif
    v.push_back({"platform", platform_exp2f()});
    return v;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The latency, in cycles, of the instructions on the scalar routine's
// dependent chains (see docs/performance.md, what bounds the scalar
// routine): each benchmark runs a chain of 8 copies of one instruction (or
// of a pair that returns to the same register file) per iteration, and the
// counter "cycles" divides the time per copy by that of a chain of 64-bit
// integer additions, which take one cycle each, timed at start-up.  VEX
// forms, run only where the processor has AVX and FMA.
#define EXP2F_CHAIN8(insn) insn "\n\t" insn "\n\t" insn "\n\t" insn "\n\t" insn "\n\t" insn "\n\t" insn "\n\t" insn
#define EXP2F_CHAIN_LOOP(insn)                                              \
    [](std::uint64_t iterations, double v) {                                \
        __asm__ volatile("1:\n\t" EXP2F_CHAIN8(insn) "\n\tdec %1\n\tjnz 1b" \
                         : "+x"(v), "+r"(iterations)                        \
                         :                                                  \
                         : "rax", "memory");                                \
        benchmark::DoNotOptimize(v);                                        \
    }

// The same with two 512-bit registers for a table (zmm16 and zmm17, which
// this file, compiled without AVX-512, never allocates, so they need not be
// named as clobbered: its compiler refuses the names), upper halves cleared
// on exit.
#define EXP2F_CHAIN_LOOP_ZMM(insn)                                                   \
    [](std::uint64_t iterations, double v) {                                         \
        __asm__ volatile(                                                            \
            "vpxord %%zmm16, %%zmm16, %%zmm16\n\tvpxord %%zmm17, %%zmm17, %%zmm17\n" \
            "1:\n\t" EXP2F_CHAIN8(insn) "\n\tdec %1\n\tjnz 1b\n\tvzeroupper"         \
            : "+x"(v), "+r"(iterations)                                              \
            :                                                                        \
            : "memory");                                                             \
        benchmark::DoNotOptimize(v);                                                 \
    }

using ChainLoop = void (*)(std::uint64_t, double);

double ns_per_cycle() {
    static const double ns = [] {
        const auto add_chain = [](std::uint64_t iterations) {
            std::uint64_t v = 0;
            __asm__ volatile("1:\n\t" EXP2F_CHAIN8("add $1, %0") "\n\tdec %1\n\tjnz 1b" : "+r"(v), "+r"(iterations));
            benchmark::DoNotOptimize(v);
        };
        constexpr std::uint64_t n = 20000000;
        double best = std::numeric_limits<double>::infinity();
        for (int rep = 0; rep < 5; ++rep) {
            const auto t0 = std::chrono::steady_clock::now();
            add_chain(n);
            const auto t1 = std::chrono::steady_clock::now();
            best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / (8.0 * n));
        }
        return best;
    }();
    return ns;
}

void chain(benchmark::State& state, ChainLoop loop) {
    // The pattern of a pointer to itself, so that a chain of loads stays on
    // this word; as a double it is a small normal number, which no
    // instruction above turns into a subnormal one within a chain.
    // (The pointer itself is cast: Clang 14 crashes generating code for a
    // bit_cast of the address converted to an integer.)
    static const void* word = &word;
    const double start = std::bit_cast<double>(&word);
    constexpr std::uint64_t n = 1 << 16;
    const double cycle = ns_per_cycle();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) loop(n, start);
    const auto t1 = std::chrono::steady_clock::now();
    const double copies = static_cast<double>(state.iterations()) * 8.0 * n;
    state.counters["cycles"] = std::chrono::duration<double, std::nano>(t1 - t0).count() / copies / cycle;
}

void register_chains() {
    exp2f_cpu::init();
    if (!exp2f_cpu::fma()) return;  // the VEX forms below, FMA's among them
    const std::pair<const char*, ChainLoop> chains[] = {
        {"chain/vaddss", EXP2F_CHAIN_LOOP("vaddss %0, %0, %0")},
        {"chain/vaddsd", EXP2F_CHAIN_LOOP("vaddsd %0, %0, %0")},
        {"chain/vmulsd", EXP2F_CHAIN_LOOP("vmulsd %0, %0, %0")},
        {"chain/vfmadd231sd", EXP2F_CHAIN_LOOP("vfmadd231sd %0, %0, %0")},
        {"chain/vpaddq", EXP2F_CHAIN_LOOP("vpaddq %0, %0, %0")},
        {"chain/vcvtss2sd+vcvtsd2ss", EXP2F_CHAIN_LOOP("vcvtss2sd %0, %0, %0\n\tvcvtsd2ss %0, %0, %0")},
        {"chain/vmovq_to_gpr+load", EXP2F_CHAIN_LOOP("vmovq %0, %%rax\n\tvmovq (%%rax), %0")},
        {"chain/vmovq_to_gpr+vmovq_to_xmm", EXP2F_CHAIN_LOOP("vmovq %0, %%rax\n\tvmovq %%rax, %0")},
        // An integer operation on a binary64 value and back (the scale 2^k
        // added to a pattern): the pair against the two alone.
        {"chain/vaddsd+vpaddq", EXP2F_CHAIN_LOOP("vaddsd %0, %0, %0\n\tvpaddq %0, %0, %0")},
    };
    for (const auto& [name, loop] : chains) benchmark::RegisterBenchmark(name, chain, loop);
    // What an AVX-512 reduction and table entry would take (EVEX forms):
    // vreducess, which gives z from x in one instruction, and the entry by a
    // two-source permute of the table held in two registers, indexed by t's
    // register, then 2^k added and the first product.
    if (!exp2f_cpu::runs_exp2f_fast_avx512()) return;
    const std::pair<const char*, ChainLoop> avx512_chains[] = {
        {"chain/vreducess", EXP2F_CHAIN_LOOP("vreducess $0x4c, %0, %0, %0")},
        {"chain/vpermi2pd_zmm", EXP2F_CHAIN_LOOP_ZMM("vpermi2pd %%zmm17, %%zmm16, %g0")},
        {"chain/vpermi2pd_zmm+vpaddq", EXP2F_CHAIN_LOOP_ZMM("vpermi2pd %%zmm17, %%zmm16, %g0\n\tvpaddq %0, %0, %0")},
        {"chain/vaddss+vpermi2pd_zmm+vpaddq+vmulsd",
         EXP2F_CHAIN_LOOP_ZMM(
             "vaddss %0, %0, %0\n\tvpermi2pd %%zmm17, %%zmm16, %g0\n\tvpaddq %0, %0, %0\n\tvmulsd %0, %0, %0")},
    };
    for (const auto& [name, loop] : avx512_chains) benchmark::RegisterBenchmark(name, chain, loop);
}
#else
void register_chains() {}
#endif

void register_all() {
    register_chains();
    for (const Range& r : ranges) {
        for (const Scalar& impl : scalars()) {
            const std::string suffix = std::string("/") + impl.name + "/" + r.name;
            benchmark::RegisterBenchmark(("throughput" + suffix).c_str(), throughput, impl.fn, r);
            benchmark::RegisterBenchmark(("latency" + suffix).c_str(), latency, impl.fn, r);
        }
    }
}

// The console output as usual, and the median ns per element of each
// benchmark (the single run's without repetitions) for the summary.
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.function_name;
            if (median || !medians_.count(name)) ns_[name] = seconds_per_iteration(run) * 1e9 / count;
            if (median) medians_[name] = true;
        }
    }

    void print() const {
        std::printf("\nns per element (median); in brackets the platform's scalar time divided by this one\n\n");
        std::printf("| arguments |");
        for (const char* metric : {"throughput", "latency"})
            for (const Scalar& impl : scalars()) std::printf(" %s %s |", impl.name, metric);
        std::printf("\n|---|");
        for (std::size_t i = 0; i < 2 * scalars().size(); ++i) std::printf("---|");
        std::printf("\n");
        for (const Range& r : ranges) {
            const std::string rn = r.name;
            std::printf("| %s |", r.name);
            for (const char* metric : {"throughput", "latency"}) {
                const double peer = get(key(metric, "platform", rn));
                for (const Scalar& impl : scalars())
                    std::printf(" %s |", cell(get(key(metric, impl.name, rn)), peer).c_str());
            }
            std::printf("\n");
        }
    }

private:
    static double seconds_per_iteration(const Run& run) {
        double t = run.GetAdjustedRealTime();
        switch (run.time_unit) {
            case benchmark::kNanosecond:
                return t * 1e-9;
            case benchmark::kMicrosecond:
                return t * 1e-6;
            case benchmark::kMillisecond:
                return t * 1e-3;
            default:
                return t;
        }
    }
    // The name of a scalar benchmark: METRIC/IMPL/RANGE.
    static std::string key(const char* metric, const char* impl, const std::string& range) {
        std::string k = metric;
        k += '/';
        k += impl;
        k += '/';
        k += range;
        return k;
    }
    double get(const std::string& name) const {
        const auto it = ns_.find(name);
        return it == ns_.end() ? NAN : it->second;
    }
    static std::string cell(double ns, double platform) {
        if (std::isnan(ns)) return "-";
        char buf[64];
        if (std::isnan(platform))  // the platform's benchmark filtered out: no ratio
            std::snprintf(buf, sizeof buf, "%.3f", ns);
        else
            std::snprintf(buf, sizeof buf, "%.3f (%.2fx)", ns, platform / ns);
        return buf;
    }
    std::map<std::string, double> ns_;
    std::map<std::string, bool> medians_;
};

bool given(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
    return false;
}

// Defaults for Google Benchmark's command line (it takes char*).
char reps[] = "--benchmark_repetitions=5";
char interleave[] = "--benchmark_enable_random_interleaving=true";
char aggregates[] = "--benchmark_report_aggregates_only=true";

}  // namespace

int main(int argc, char** argv) {
    // Defaults that the command line may override: repetitions, interleaved.
    std::vector<char*> args(argv, argv + argc);
    if (!given(argc, argv, "--benchmark_repetitions")) args.insert(args.begin() + 1, reps);
    if (!given(argc, argv, "--benchmark_enable_random_interleaving")) args.insert(args.begin() + 1, interleave);
    if (!given(argc, argv, "--benchmark_report_aggregates_only")) args.insert(args.begin() + 1, aggregates);
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);

    register_all();
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    summary.print();
    benchmark::Shutdown();
    return 0;
}
