// exp2f_rounding - what a caller gets from exp2f under each rounding mode.
//
//   exp2f_rounding [--stride N] [--threads N]
//
// The results are defined under round-to-nearest; the routine neither
// reads nor sets the rounding mode, so under another mode each of its
// operations rounds in that mode.  For each of the four modes this prints
// the largest error against the exact 2^x, in ulps of 2^x (as `exp2f
// accuracy` measures them) over every N-th pattern (default 16) that is a
// finite x < 128, where it occurs, how many results differ from the
// round-to-nearest ones and by how many patterns at most, and the results
// at the edges (overflow, underflow, |x| <= 2^-25, the subnormal range,
// the largest x below 128).
//
// The library is called with the mode set, in blocks; the exact values are
// formed afterwards, under round-to-nearest (tools/exact.h).
#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exact.h"
#include "exp2f.h"

namespace {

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

std::uint32_t call(std::uint32_t x) { return std::bit_cast<std::uint32_t>(exp2f(std::bit_cast<float>(x))); }

bool finite_below_128(std::uint32_t x) {
    const std::uint32_t ax = x & 0x7FFFFFFF;
    return ax < 0x7F800000 && (x >> 31 || ax < 0x43000000);
}

struct Worst {
    double err = -1;
    std::uint32_t x = 0, y = 0;
    std::uint64_t differ = 0, checked = 0;
    std::uint32_t apart = 0;  // the largest distance from the round-to-nearest result, in patterns
};

Worst measure(int mode, std::uint32_t stride, unsigned threads) {
    constexpr std::uint64_t block = 1 << 14;
    const std::uint64_t n = ((1ull << 32) + stride - 1) / stride;
    std::atomic<std::uint64_t> next{0};
    Worst all;
    std::mutex m;
    auto worker = [&] {
        Worst w;
        std::vector<std::uint32_t> xs, ys, near;
        for (std::uint64_t b; (b = next.fetch_add(block)) < n;) {
            xs.clear();
            for (std::uint64_t i = b; i < std::min(n, b + block); ++i) {
                const auto x = static_cast<std::uint32_t>(i * stride);
                if (finite_below_128(x)) xs.push_back(x);
            }
            ys.resize(xs.size());
            near.resize(xs.size());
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
                w.differ += ys[i] != near[i];
                // Finite non-negative results: the patterns are in the order of the values.
                if (ys[i] < 0x7F800000 && near[i] < 0x7F800000)
                    w.apart = std::max(w.apart, ys[i] > near[i] ? ys[i] - near[i] : near[i] - ys[i]);
                ++w.checked;
            }
        }
        const std::lock_guard<std::mutex> lock(m);
        if (w.err > all.err) {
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
    for (auto& t : pool) t.join();
    return all;
}

// A positive 32-bit count; false for anything else.
bool parse(const char* s, std::uint32_t& v) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(s, &end, 0);
    if (!*s || *end || n == 0 || n > 0xFFFFFFFFul) return false;
    v = static_cast<std::uint32_t>(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t stride = 16;
    std::uint32_t threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::uint32_t* value = !std::strcmp(argv[i], "--stride")    ? &stride
                               : !std::strcmp(argv[i], "--threads") ? &threads
                                                                    : nullptr;
        if (!value || i + 1 == argc || !parse(argv[++i], *value)) {
            std::fprintf(stderr, "usage: exp2f_rounding [--stride N] [--threads N]\n");
            return 2;
        }
    }
    exp2f_exact::Mpfr mp;  // builds the fast path's tables once, before the workers

    const std::uint32_t edges[] = {0x43000000, 0x7F7FFFFF, 0xC3160000, 0xFF7FFFFF, 0xC3158000, 0xC315FFFF,
                                   0x33000000, 0xB3000000, 0x00000001, 0x80000001, 0x42FFFFFF};
    std::printf("every %u-th pattern, finite x < 128; errors in ulps of 2^x\n\n", stride);
    std::printf("| mode | largest error | at x | result | results other than to nearest | farthest, in ulps |");
    for (std::uint32_t x : edges) std::printf(" 0x%08x |", x);
    std::printf("\n|---|---|---|---|---|---|");
    for (std::size_t i = 0; i < std::size(edges); ++i) std::printf("---|");
    std::printf("\n");
    for (const Mode& m : modes) {
        const Worst w = measure(m.mode, stride, threads);
        char text[64];
        mp.error_text(w.x, w.y, 6, text, sizeof text);
        std::printf("| %s | %s | 0x%08x (%a) | 0x%08x | %llu of %llu | %u |", m.name, text, w.x,
                    static_cast<double>(std::bit_cast<float>(w.x)), w.y, static_cast<unsigned long long>(w.differ),
                    static_cast<unsigned long long>(w.checked), w.apart);
        std::fesetround(m.mode);
        std::uint32_t ys[std::size(edges)];
        for (std::size_t i = 0; i < std::size(edges); ++i) ys[i] = call(edges[i]);
        std::fesetround(FE_TONEAREST);
        for (std::uint32_t y : ys) std::printf(" 0x%08x |", y);
        std::printf("\n");
    }
    return 0;
}
