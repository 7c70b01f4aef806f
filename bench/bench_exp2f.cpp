// bench_exp2f - this library's exp2f beside the platform's, in one run.
//
//   Throughput: independent calls over an array of varied arguments.
//   Latency:    each argument depends on the previous result, so calls
//               cannot overlap.
//
// The platform's exp2f is loaded from its libm with dlopen, since this
// library's definition takes the name exp2f in this program.  Both are
// called through a function pointer, so both pay the same call overhead.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "exp2f.h"

namespace {

using Fn = float (*)(float);

Fn platform_exp2f() {
    static Fn fn = [] {
        void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
        return libm ? reinterpret_cast<Fn>(dlsym(libm, "exp2f")) : nullptr;
    }();
    return fn;
}

// 4096 arguments, uniform in [lo, hi).
std::vector<float> arguments(float lo, float hi) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> dist(lo, hi);
    std::vector<float> v(4096);
    for (float& x : v) x = dist(rng);
    return v;
}

void throughput(benchmark::State& state, Fn fn, float lo, float hi) {
    if (!fn) return state.SkipWithError("platform exp2f not found");
    const std::vector<float> xs = arguments(lo, hi);
    for (auto _ : state)
        for (float x : xs) benchmark::DoNotOptimize(fn(x));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(xs.size()));
}

void latency(benchmark::State& state, Fn fn, float lo, float hi) {
    if (!fn) return state.SkipWithError("platform exp2f not found");
    const std::vector<float> xs = arguments(lo, hi);
    float y = 0;
    for (auto _ : state)
        for (float x : xs) {
            // exp2f's results have a clear sign bit (NaN aside), so this
            // XOR changes nothing, but the compiler cannot know it.
            const auto dep = std::bit_cast<std::uint32_t>(y) >> 31;
            y = fn(std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) ^ dep));
        }
    benchmark::DoNotOptimize(y);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(xs.size()));
}

void register_all() {
    struct Range { const char* name; float lo, hi; };
    const Range ranges[] = {{"[-10,10]", -10, 10}, {"[-150,128]", -150, 128}};
    const struct { const char* name; Fn fn; } impls[] = {{"exp2f", &exp2f}, {"platform", platform_exp2f()}};
    for (const Range& r : ranges)
        for (const auto& impl : impls) {
            const std::string suffix = std::string("/") + impl.name + "/" + r.name;
            benchmark::RegisterBenchmark(("throughput" + suffix).c_str(), throughput, impl.fn, r.lo, r.hi);
            benchmark::RegisterBenchmark(("latency" + suffix).c_str(), latency, impl.fn, r.lo, r.hi);
        }
}

}  // namespace

int main(int argc, char** argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
