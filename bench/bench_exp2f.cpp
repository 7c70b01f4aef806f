// exp2f-bench - this library's exp2f beside the platform's exp2f, in one
// run, over several argument ranges (exp2f_array: bench_exp2f_array.cpp).
//
//   throughput  independent calls over 4096 arguments
//   latency     each argument depends on the previous result, so calls
//               cannot overlap
//   (both for exp2f as the library dispatches it, for each scalar variant
//   called directly, "exact" and, where the processor has FMA, "fast", and
//   for the platform's)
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

#include <bit>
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
#include "s_exp2f_variants.h"

namespace {

using Fn = float (*)(float);
constexpr std::size_t count = 4096;

Fn platform_exp2f() {
    static Fn fn = [] {
        void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
        return libm ? reinterpret_cast<Fn>(dlsym(libm, "exp2f")) : nullptr;
    }();
    return fn;
}

struct Range {
    const char* name;
    float lo, hi;
    bool specials;  // one argument in 8 replaced by a special value
};
const Range ranges[] = {
    {"[-1,1]", -1, 1, false},
    {"[-20,20]", -20, 20, false},
    {"[-150,-126]", -150, -126, false},  // subnormal results
    {"mix", -20, 20, true},
};

std::vector<float> arguments(const Range& r) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> dist(r.lo, r.hi);
    const float special[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 1000.0f,
                             -1000.0f, 0.0f, 0x1p-30f, 128.0f};
    std::vector<float> v(count);
    for (float& x : v) {
        x = dist(rng);
        if (r.specials && rng() % 8 == 0) x = special[rng() % 8];
    }
    return v;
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
    __builtin_cpu_init();
    if (__builtin_cpu_supports("fma")) v.push_back({"fast", &exp2f_fast});
#elif EXP2F_FAST_ENTRY == 2
    v.push_back({"fast", &exp2f_fast});
#endif
    v.push_back({"platform", platform_exp2f()});
    return v;
}

void register_all() {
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
            case benchmark::kNanosecond: return t * 1e-9;
            case benchmark::kMicrosecond: return t * 1e-6;
            case benchmark::kMillisecond: return t * 1e-3;
            default: return t;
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
