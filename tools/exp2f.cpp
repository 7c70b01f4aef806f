// exp2f - evaluate the library's exp2f from the command line.
//
//   exp2f [--bits] ARG...
//   exp2f accuracy [OPTION...]   (accuracy.cpp)
//   exp2f check [OPTION...]      (check.cpp)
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

#include "cli.h"
#include "commands.h"
#include "exp2f.h"

namespace {

constexpr const char* usage_text =
    "usage: exp2f [--bits] [--] ARG...\n"
    "       exp2f accuracy [OPTION...]\n"
    "       exp2f check [OPTION...]\n"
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
    "(0.5, -1e-3), hex-float (0x1.8p-3), inf, nan.  A number beyond the range\n"
    "of binary32 (1e999, 1e-999) is read as inf or 0, with a note on stderr.\n"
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
    "\n"
    "Exit status: 0 on success, 2 if an argument or option is not understood,\n"
    "1 if the output cannot be written.\n";

// A number as strtof reads it.  out_of_range: strtof's range error with an
// infinite or zero result (1e999, 1e-999); a subnormal result, which strtof
// may also flag, is a value in range.
bool parse_number(const char* s, std::uint32_t& bits, bool& out_of_range) {
    if (*s == '\0' || std::isspace(static_cast<unsigned char>(*s))) return false;
    char* end;
    errno = 0;
    const float f = std::strtof(s, &end);
    if (*end != '\0') return false;
    bits = std::bit_cast<std::uint32_t>(f);
    out_of_range = errno == ERANGE && ((bits & 0x7FFFFFFF) == 0x7F800000 || (bits & 0x7FFFFFFF) == 0);
    return true;
}

int fail(const char* what, const char* arg) {
    std::fprintf(stderr, "exp2f: %s '%s' (try 'exp2f --help')\n", what, arg);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "accuracy") return exp2f_accuracy::main(argc - 1, argv + 1);
    if (argc > 1 && std::string_view(argv[1]) == "check") return exp2f_check::main(argc - 1, argv + 1);
    bool bits_mode = false, options_done = false;  // from here on
    struct Arg {
        const char* text;
        bool after_options;  // after "--": never an option
        bool bits;           // after --bits: a pattern
    };
    std::vector<Arg> args;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const std::string_view s(a);
        if (!options_done && (s == "-h" || s == "--help"))
            return exp2f_cli::write_all(stdout, usage_text, "the help") ? 0 : 1;
        if (!options_done && s == "--version")
            return exp2f_cli::write_all(stdout, "exp2f 1.0.0\n", "the version") ? 0 : 1;
        if (!options_done && (s == "-b" || s == "--bits"))
            bits_mode = true;  // for the arguments after it
        else if (!options_done && s == "--")
            options_done = true;
        else
            args.push_back({a, options_done, bits_mode});
    }
    if (args.empty()) {
        std::fputs("exp2f: no argument given (try 'exp2f --help')\n", stderr);
        return 2;
    }

    std::vector<std::uint32_t> inputs;
    std::string notes;
    for (const Arg& arg : args) {
        const char* a = arg.text;
        std::uint32_t x;
        bool out_of_range = false;
        if (arg.bits ? exp2f_cli::parse_bits(a, x) : parse_number(a, x, out_of_range)) {
            inputs.push_back(x);
            if (out_of_range)
                notes += std::string("exp2f: '") + a + "' is out of the binary32 range, read as " +
                         ((x & 0x7FFFFFFF) == 0 ? "0" : "inf") + "\n";
            continue;
        }
        if (!arg.after_options && a[0] == '-' && (a[1] == '-' || std::isalpha(static_cast<unsigned char>(a[1]))))
            return fail("unknown option", a);
        return fail(arg.bits ? "not a 32-bit hex pattern:" : "not a number:", a);
    }
    if (!notes.empty()) std::fputs(notes.c_str(), stderr);

    std::string out;
    for (std::uint32_t x : inputs) {
        const std::uint32_t y = std::bit_cast<std::uint32_t>(exp2f(std::bit_cast<float>(x)));
        out += exp2f_cli::describe(x) + " -> " + exp2f_cli::describe(y) + "\n";
    }
    return exp2f_cli::write_all(stdout, out, "the output") ? 0 : 1;
}
