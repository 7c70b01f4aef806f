// exp2f - evaluate the library's exp2f from the command line.
//
//   exp2f [--bits] ARG...
//
// Prints one line per argument: the input and the result, each as shortest
// round-trip decimal, C99 hex-float and bit pattern.  All arguments are read
// before anything is printed, so a bad one leaves no partial output.
#include <bit>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "exp2f.h"

namespace {

constexpr const char* usage_text =
    "usage: exp2f [--bits] [--] ARG...\n"
    "\n"
    "Evaluates 2^x in binary32 with this library's exp2f for each ARG and prints\n"
    "one line per argument:\n"
    "\n"
    "  INPUT HEX-FLOAT BITS -> RESULT HEX-FLOAT BITS\n"
    "\n"
    "with each value as the shortest decimal that reads back to it, as a C99\n"
    "hex-float and as its 32-bit pattern.\n"
    "\n"
    "ARG is a number as C's strtof reads it, rounded to binary32: decimal\n"
    "(0.5, -1e-3), hex-float (0x1.8p-3), inf, nan.\n"
    "\n"
    "options:\n"
    "  -b, --bits   read each ARG as a binary32 bit pattern in hex\n"
    "               (0x3f000000 or 3f000000), e.g. to pass a signalling NaN\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "  --           end of options (for arguments that look like options)\n"
    "\n"
    "example:\n"
    "  $ exp2f 0.5\n"
    "  0.5 0x1p-1 0x3f000000 -> 1.4142135 0x1.6a09e6p+0 0x3fb504f3\n"
    "\n"
    "Exit status: 0 on success, 2 if an argument or option is not understood.\n";

bool parse_number(const char* s, std::uint32_t& bits) {
    if (*s == '\0' || std::isspace(static_cast<unsigned char>(*s))) return false;
    char* end;
    errno = 0;
    const float f = std::strtof(s, &end);  // ERANGE: rounded to 0 or inf, as binary32 reads it
    if (*end != '\0') return false;
    bits = std::bit_cast<std::uint32_t>(f);
    return true;
}

bool parse_bits(const char* s, std::uint32_t& bits) {
    std::string_view v(s);
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.remove_prefix(2);
    if (v.empty() || v.size() > 8) return false;
    const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), bits, 16);
    return ec == std::errc() && ptr == v.data() + v.size();
}

// "1.4142135 0x1.6a09e6p+0 0x3fb504f3"
std::string describe(std::uint32_t bits) {
    const float f = std::bit_cast<float>(bits);
    char dec[64], out[160];
    const auto r = std::to_chars(dec, dec + sizeof dec - 1, f);
    *r.ptr = '\0';
    std::snprintf(out, sizeof out, "%s %a 0x%08x", dec, static_cast<double>(f), bits);
    return out;
}

int fail(const char* what, const char* arg) {
    std::fprintf(stderr, "exp2f: %s '%s' (try 'exp2f --help')\n", what, arg);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool bits_mode = false, options_done = false;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const std::string_view s(a);
        if (!options_done && (s == "-h" || s == "--help")) {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (!options_done && s == "--version") {
            std::puts("exp2f 1.0.0");
            return 0;
        }
        if (!options_done && (s == "-b" || s == "--bits"))
            bits_mode = true;
        else if (!options_done && s == "--")
            options_done = true;
        else
            args.push_back(a);
    }
    if (args.empty()) {
        std::fputs("exp2f: no argument given (try 'exp2f --help')\n", stderr);
        return 2;
    }

    std::vector<std::uint32_t> inputs;
    for (const char* a : args) {
        std::uint32_t x;
        if (bits_mode ? parse_bits(a, x) : parse_number(a, x)) {
            inputs.push_back(x);
            continue;
        }
        if (!options_done && a[0] == '-' && (a[1] == '-' || std::isalpha(static_cast<unsigned char>(a[1]))))
            return fail("unknown option", a);
        return fail(bits_mode ? "not a 32-bit hex pattern:" : "not a number:", a);
    }

    std::string out;
    for (std::uint32_t x : inputs) {
        const std::uint32_t y = std::bit_cast<std::uint32_t>(exp2f(std::bit_cast<float>(x)));
        out += describe(x) + " -> " + describe(y) + "\n";
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "exp2f: cannot write the output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
