// cli.cpp - see cli.h.
#include "cli.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

namespace exp2f_cli {

bool parse_bits(const char* s, std::uint32_t& bits) {
    std::string_view v(s);
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.remove_prefix(2);
    if (v.empty() || v.size() > 8) return false;
    const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), bits, 16);
    return ec == std::errc() && ptr == v.data() + v.size();
}

bool parse_threads(const char* s, unsigned& threads) {
    const std::string_view v(s);
    unsigned n = 0;
    const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n, 10);
    if (ec != std::errc() || ptr != v.data() + v.size() || n == 0 || n > 1024) return false;
    threads = n;
    return true;
}

bool parse_range(const char* s, std::uint64_t& first, std::uint64_t& end) {
    const char* colon = std::strchr(s, ':');
    if (!colon) return false;
    const std::string lo(s, colon);
    std::uint32_t a, b;
    if (!parse_bits(lo.c_str(), a) || !parse_bits(colon + 1, b) || a > b) return false;
    first = a;
    end = static_cast<std::uint64_t>(b) + 1;
    return true;
}

std::string describe(std::uint32_t bits) {
    const float f = std::bit_cast<float>(bits);
    char dec[64], out[160];
    const auto r = std::to_chars(dec, dec + sizeof dec - 1, f);
    *r.ptr = '\0';
    std::snprintf(out, sizeof out, "%s %a 0x%08x", dec, static_cast<double>(f), bits);
    return out;
}

std::string bits_and_hex_float(std::uint32_t bits) {
    char out[96];
    std::snprintf(out, sizeof out, "0x%08x (%a)", bits, static_cast<double>(std::bit_cast<float>(bits)));
    return out;
}

int usage_error(const char* command, const std::string& message) {
    std::fprintf(stderr, "exp2f %s: %s (try 'exp2f %s --help')\n", command, message.c_str(), command);
    return 2;
}

bool write_all(std::FILE* f, const std::string& s, const char* what) {
    if (std::fwrite(s.data(), 1, s.size(), f) != s.size() || std::fflush(f) != 0) {
        std::fprintf(stderr, "exp2f: cannot write %s: %s\n", what,
                     std::strerror(errno));  // NOLINT(concurrency-mt-unsafe): output is written by the main thread only
        return false;
    }
    return true;
}

}  // namespace exp2f_cli
