// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The exp2f program: its subcommands, and the evaluation of the library's
// exp2f for the arguments given.
//
//   exp2f [--bits] ARG...        (below)
//   exp2f accuracy [OPTION...]   (accuracy.cpp)
//   exp2f check [OPTION...]      (check.cpp)
//   exp2f rounding [OPTION...]   (rounding.cpp)
//
// The evaluation prints one line per argument: the input and the result,
// each as shortest round-trip decimal, C99 hex-float and bit pattern.  All
// arguments are read before anything is printed, so a bad one leaves no
// partial output.
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "exp2f.h"

namespace {

constexpr const char* usage_text =
    "usage: exp2f [--bits] [--] ARG...\n"
    "       exp2f accuracy [OPTION...]\n"
    "       exp2f check [OPTION...]\n"
    "       exp2f rounding [OPTION...]\n"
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
    "(0.5, -1e-3), hex-float (0x1.8p-3), inf, nan.  Leading white space is\n"
    "skipped; anything after the number is refused.  A number beyond the range\n"
    "of binary32 (1e999, -1e-999) is read as an infinity or a zero of its sign,\n"
    "with a note on stderr.\n"
    "\n"
    "options:\n"
    "  -b, --bits   read each ARG after it as a binary32 bit pattern in hex\n"
    "               (0x3f000000 or 3f000000), e.g. to pass a signalling NaN\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "  --           end of options (for arguments that look like options)\n"
    "\n"
    "example:\n"
    "  $ exp2f 0.5\n"
    "  0.5 0x1p-1 0x3f000000 -> 1.4142135 0x1.6a09e6p+0 0x3fb504f3\n"
    "\n"
    "commands (each has --help):\n"
    "  accuracy     measure the error against the exact 2^x over all inputs,\n"
    "               beside the platform's exp2f\n"
    "  check        check the results bit for bit against the reference model\n"
    "               of the algorithm over all inputs\n"
    "  rounding     measure what a caller gets under each rounding mode\n"
    "\n"
    "Exit status: 0 on success, 2 if an argument or option is not understood,\n"
    "1 if the output cannot be written.\n";

// A number as strtof reads it, which skips leading white space; the number
// must take the rest of the argument.  out_of_range: strtof's range error
// with an infinite or zero result (1e999, 1e-999); a subnormal result,
// which strtof may also flag, is a value in range.
bool parse_number(const char* s, std::uint32_t& bits, bool& out_of_range) {
    char* end = nullptr;
    errno = 0;
    const float f = std::strtof(s, &end);
    if (end == s || *end != '\0') return false;
    bits = std::bit_cast<std::uint32_t>(f);
    const std::uint32_t magnitude = bits & 0x7FFFFFFF;
    out_of_range = errno == ERANGE && (magnitude == 0x7F800000 || magnitude == 0);
    return true;
}

bool is_number(const char* s) {
    std::uint32_t bits;
    bool out_of_range;
    return parse_number(s, bits, out_of_range);
}

int evaluate(int argc, char** argv) {
    bool bits_mode = false;  // for the arguments after --bits
    std::vector<std::uint32_t> inputs;
    std::string notes;
    const exp2f_cli::Command command{
        "",
        usage_text,
        {{"--bits", "-b", nullptr,
          [&](const char*) {
              bits_mode = true;
              return true;
          }}},
        [&](const char* a) -> std::string {
            std::uint32_t x = 0;
            bool out_of_range = false;
            if (bits_mode ? !exp2f_cli::parse_bits(a, x) : !parse_number(a, x, out_of_range))
                return (bits_mode ? "not a 32-bit hex pattern: '" : "not a number: '") + std::string(a) + "'";
            inputs.push_back(x);
            if (out_of_range) {
                const char* sign = x >> 31 ? "-" : "";
                notes += "exp2f: '" + std::string(a) + "' is out of the binary32 range, read as " + sign +
                         ((x & 0x7FFFFFFF) == 0 ? "0" : "inf") + "\n";
            }
            return {};
        },
        // A negative number (-1, -inf) is an argument; anything else that
        // begins with "--" or '-' and a letter is an unknown option.
        [](const char* a) { return is_number(a) || !(a[1] == '-' || std::isalpha(static_cast<unsigned char>(a[1]))); },
    };
    const int status = exp2f_cli::parse(command, argc, argv);
    if (status >= 0) return status;
    if (inputs.empty()) return exp2f_cli::usage_error("", "no argument given");
    if (!notes.empty()) std::fputs(notes.c_str(), stderr);

    std::string out;
    for (std::uint32_t x : inputs) {
        const std::uint32_t y = std::bit_cast<std::uint32_t>(exp2f(std::bit_cast<float>(x)));
        out += exp2f_cli::describe(x) + " -> " + exp2f_cli::describe(y) + "\n";
    }
    return exp2f_cli::write_stdout("", out, "the output") ? 0 : 1;
}

struct Subcommand {
    const char* name;
    int (*run)(int argc, char** argv);
};
constexpr Subcommand subcommands[] = {
    {"accuracy", exp2f_accuracy::main},
    {"check", exp2f_check::main},
    {"rounding", exp2f_rounding::main},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        for (const Subcommand& c : subcommands)
            if (std::string_view(argv[1]) == c.name) return c.run(argc - 1, argv + 1);
        // A word that is no number (inf and nan are) is a mistyped command.
        if (std::isalpha(static_cast<unsigned char>(argv[1][0])) && !is_number(argv[1]))
            return exp2f_cli::usage_error("", "not a number or a command: '" + std::string(argv[1]) + "'");
    }
    return evaluate(argc, argv);
}
