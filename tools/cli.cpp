// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// cli.cpp - see cli.h.
#include "cli.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include <fmt/format.h>
#include <sched.h>

#ifndef EXP2F_VERSION
#error "EXP2F_VERSION, the project's version, is set by the build"
#endif

namespace exp2f_cli {

namespace {

// "exp2f accuracy", or "exp2f" for the evaluation.
std::string program(const char* command) { return *command ? std::string("exp2f ") + command : std::string("exp2f"); }

// Names match whole, so abbreviations and bundled short flags are not found. The pointer returned
// leads into the vector and holds only while that is unchanged.
const Option* find(const std::vector<Option>& options, std::string_view name) {
    for (const Option& o : options)
        if (name == o.name || (o.alias && name == o.alias)) return &o;
    return nullptr;
}

}  // namespace

int parse(const Command& c, int argc, char** argv) {
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const std::string_view s(a);
        // A lone "-" has size 1 and so counts as an operand, as does everything after "--".
        const bool option_like = !options_done && s.size() > 1 && s[0] == '-';
        if (option_like && s == "--") {
            options_done = true;
            continue;
        }
        // --name=value: the value after the first '='.
        const std::size_t eq = option_like && s.starts_with("--") ? s.find('=') : std::string_view::npos;
        // Without '=', eq is npos and substr keeps the whole argument. "--threads=4" gives
        // "--threads", while "-b=1" stays whole because only "--" names are split.
        const std::string name(s.substr(0, eq));
        const bool builtin = name == "-h" || name == "--help" || name == "--version";
        const Option* o = option_like && !builtin ? find(c.options, name) : nullptr;
        if (option_like && (builtin || o)) {
            const bool takes_value = o && o->value_name;
            if (!takes_value && eq != std::string_view::npos) return usage_error(c.name, name + " takes no value");
            if (name == "--version")
                return write_stdout(c.name,
                                    "exp2f " EXP2F_VERSION "\nLicense: MIT <https://spdx.org/licenses/MIT.html>\n",
                                    "the version")
                           ? 0
                           : 1;
            // Returns at once: options and operands before --help have already had their calls,
            // and those after it are never looked at.
            if (builtin) return write_stdout(c.name, c.help, "the help") ? 0 : 1;
            if (!takes_value) {
                o->set(nullptr);  // a flag
                continue;
            }
            // An option with a value_name must also set value_rule, since it is appended here even
            // when the value turns out to be good.
            const std::string needs = name + " needs " + o->value_rule;
            const char* value = nullptr;
            // "--threads=" yields an empty string, not a missing value. In the separate form the
            // next argument is taken whatever it looks like, even "--help" or "--".
            if (eq != std::string_view::npos)
                value = a + eq + 1;
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return usage_error(c.name, needs);
            if (!o->set(value)) return usage_error(c.name, needs + ", not '" + value + "'");
            continue;
        }
        if (option_like && !(c.operand && c.dash_operand && c.dash_operand(a)))
            return usage_error(c.name, "unknown option '" + name + "'");
        if (!c.operand) return usage_error(c.name, "unexpected argument '" + std::string(s) + "'");
        // Called during the scan, not after it, so a flag's effect reaches only the operands that
        // follow it.
        const std::string error = c.operand(a);
        if (!error.empty()) return usage_error(c.name, error);
    }
    return -1;
}

int usage_error(const char* command, const std::string& message) {
    const std::string who = program(command);
    std::fprintf(stderr, "%s: %s (try '%s --help')\n", who.c_str(), message.c_str(), who.c_str());
    return 2;
}

// The prefix is dropped only if something follows it, so a bare "0x" fails when from_chars stops
// at the 'x'. The cap of 8 digits rules out overflow. On false, bits may already have been
// written: "12g" stores 0x12 before it is refused.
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
    // The pointer test refuses trailing text such as "4x". The count goes through n, so threads
    // keeps its value on failure.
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
    // Widened before adding 1: for "0:ffffffff" the end is 0x100000000, which 32 bits would wrap
    // to 0.
    end = static_cast<std::uint64_t>(b) + 1;
    return true;
}

unsigned default_threads() {
    constexpr unsigned most = 1024;
    // The mask must be as large as the kernel's, which may count more CPUs
    // than a cpu_set_t holds (EINVAL when it is too small).
    for (std::size_t cpus = CPU_SETSIZE; cpus <= (std::size_t{1} << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const int got = sched_getaffinity(0, size, set);
        const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
        // errno is read before CPU_FREE, which could change it. Only EINVAL leads to a retry with
        // a mask twice as large; other failures leave the loop.
        const bool too_small = got != 0 && errno == EINVAL;
        CPU_FREE(set);
        if (got == 0) return std::clamp(static_cast<unsigned>(count), 1u, most);
        if (!too_small) break;
    }
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, most);
}

std::string describe(std::uint32_t bits) {
    const float f = std::bit_cast<float>(bits);
    // The shortest decimal that reads back to f: at most 15 characters
    // ("-1.17549435e-38").
    char dec[32];
    const auto r = std::to_chars(dec, dec + sizeof dec, f);
    // to_chars writes no terminating null, so r.ptr marks the end of the text. Widening to double
    // is exact and leaves the hex-float's value unchanged.
    return fmt::format("{} {:a} 0x{:08x}", std::string_view(dec, r.ptr), static_cast<double>(f), bits);
}

std::string bits_and_hex_float(std::uint32_t bits) {
    return fmt::format("0x{:08x} ({:a})", bits, static_cast<double>(std::bit_cast<float>(bits)));
}

bool write_stdout(const char* command, const std::string& s, const char* what) {
    return write_to(stdout, command, s, what);
}

bool write_to(std::FILE* stream, const char* command, const std::string& s, const char* what) {
    // fwrite may only fill the buffer, so an error such as a full disk can first appear at the
    // flush.
    if (std::fwrite(s.data(), 1, s.size(), stream) != s.size() || std::fflush(stream) != 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program(command).c_str(), what,
                     std::strerror(errno));  // NOLINT(concurrency-mt-unsafe): output is written by the main thread only
        return false;
    }
    return true;
}

}  // namespace exp2f_cli
