// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The batch routine in exp2f-bench: exp2f_array over 4096 arguments per
// call, as the library dispatches it and with each vectorised variant
// forced, beside glibc's vector exp2f of 8 lanes (AVX2, _ZGVdN8v_exp2f)
// and 16 lanes (AVX-512, _ZGVeN16v_exp2f) from libmvec.so.1, taken by
// dlsym where the library and the processor have them.  The arguments are
// those of the scalar benchmarks (bench_arguments.h).
//
// Each benchmark times its own runs too (in processor time), and at exit a
// summary gives, per range, the median ns per element of those runs and the
// ratios to the two peers (peer's time divided by this one: above 1 is
// faster than glibc), and the AVX2 variant's time divided by that of the
// AVX2 variant with FMA (above 1: FMA's is faster).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

#if defined(__x86_64__)
// glibc's vector exp2f, called over the array.  count is a multiple of 16.
// The loops start on a 64-byte boundary, as the library's kernels' loops
// do (batch/frame.h): unaligned, the same loop's time moved from one link
// of this program to another (docs/performance.md, "Code placement").
using Vec8 = __m256 (*)(__m256);
using Vec16 = __m512 (*)(__m512);
void* libmvec_symbol(const char* name) {
    static void* lib = dlopen("libmvec.so.1", RTLD_NOW | RTLD_LOCAL);
    return lib ? dlsym(lib, name) : nullptr;
}
Vec8 mvec8 = nullptr;
Vec16 mvec16 = nullptr;
[[gnu::target("avx2"), gnu::aligned(64)]] void libmvec8(float* y, const float* x, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) _mm256_storeu_ps(y + i, mvec8(_mm256_loadu_ps(x + i)));
}
[[gnu::target("avx512f"), gnu::aligned(64)]] void libmvec16(float* y, const float* x, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 16) _mm512_storeu_ps(y + i, mvec16(_mm512_loadu_ps(x + i)));
}

#endif

void dispatched(float* y, const float* x, std::size_t n) { exp2f_array(y, x, n); }

struct Entry {
    const char* name;
    exp2f_array_fn fn;
    bool runs;
};
std::vector<Entry> entries() {
    std::vector<Entry> e{{"exp2f_array", dispatched, true}};
#if defined(__x86_64__)
    exp2f_cpu::init();
#endif
    // Every batch row of exp2f_variants.h built here, by its name without
    // the prefix array_.
#define EXP2F_ENTRY_batch(name) e.push_back({&#name[6], exp2f_##name, exp2f_cpu::runs(exp2f_##name)});
#define EXP2F_ENTRY_scalar(name)
#define EXP2F_ENTRY_lanes(name)
#define EXP2F_ENTRY_core(name)
#define EXP2F_VARIANT(name, kind, arch, file, options, lanes, fuses) EXP2F_ON_##arch(EXP2F_ENTRY_##kind(name))
#include "exp2f_variants.h"
#if defined(__x86_64__)
    mvec8 = reinterpret_cast<Vec8>(libmvec_symbol("_ZGVdN8v_exp2f"));
    mvec16 = reinterpret_cast<Vec16>(libmvec_symbol("_ZGVeN16v_exp2f"));
    e.push_back({"libmvec8", libmvec8, mvec8 && exp2f_cpu::avx2()});
    e.push_back({"libmvec16", libmvec16, mvec16 && exp2f_cpu::avx512f()});
#endif
    return e;
}

// ns per element of every timed run of at least 1 ms, by benchmark name.
std::map<std::string, std::vector<double>>& timings() {
    static std::map<std::string, std::vector<double>> t;
    return t;
}

// The processor time of this thread, in ns: on a machine shared with other
// work, the time slices of other processes are left out (wall-clock time
// would count them).
double thread_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void batch(benchmark::State& state, exp2f_array_fn fn, const Range& r, const std::string& name) {
    const std::vector<float> xs = arguments(r);
    std::vector<float> ys(count);
    const double start = thread_ns();
    for (auto _ : state) {
        fn(ys.data(), xs.data(), count);
        benchmark::ClobberMemory();
    }
    const double ns = thread_ns() - start;
    if (ns >= 1e6) timings()[name].push_back(ns / (static_cast<double>(state.iterations()) * count));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string ratio(double peer, double ns) {
    if (std::isnan(peer) || std::isnan(ns)) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2fx", peer / ns);
    return buf;
}

// Registered before main runs; the summary is printed when the program
// ends, after Google Benchmark's own report.
struct Batches {
    std::vector<Entry> list = entries();
    Batches() {
        timings();  // constructed first, so destroyed after the summary
        for (const Range& r : ranges)
            for (const Entry& e : list)
                if (e.runs) {
                    const std::string name = std::string("batch/") + e.name + "/" + r.name;
                    benchmark::RegisterBenchmark(name.c_str(), batch, e.fn, r, name);
                }
    }
    ~Batches() {
        if (timings().empty()) return;
        std::printf(
            "\nBatch: ns per element (median of the runs); in brackets glibc's 16-lane and 8-lane time "
            "divided by this one\n\n| arguments |");
        for (const Entry& e : list)
            if (e.runs) std::printf(" %s |", e.name);
        std::printf("\n|---|");
        for (const Entry& e : list)
            if (e.runs) std::printf("---|");
        std::printf("\n");
        for (const Range& r : ranges) {
            const auto get = [&](const char* name) {
                return median(timings()[std::string("batch/") + name + "/" + r.name]);
            };
            const double p16 = get("libmvec16"), p8 = get("libmvec8");
            std::printf("| %s |", r.name);
            for (const Entry& e : list) {
                if (!e.runs) continue;
                const double ns = get(e.name);
                if (std::isnan(ns)) {
                    std::printf(" - |");
                    continue;
                }
                std::printf(" %.3f (%s, %s) |", ns, ratio(p16, ns).c_str(), ratio(p8, ns).c_str());
            }
            std::printf("\n");
        }
        std::printf("\navx2 / avx2_fma:");
        for (const Range& r : ranges) {
            const auto get = [&](const char* name) {
                return median(timings()[std::string("batch/") + name + "/" + r.name]);
            };
            std::printf(" %s %s", r.name, ratio(get("avx2"), get("avx2_fma")).c_str());
        }
        std::printf("\n");
    }
} batches_registered;  // NOLINT(cert-err58-cpp): registration at start-up, where an exception ends the program

}  // namespace
