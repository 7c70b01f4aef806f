/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// cli.h - what the tool's commands share: the one option parser, the
// readers of option values, the default thread count, the display of
// binary32 values, and writing output whole.
//
// The parser is the program's own: the documented messages name the option
// and the value refused, a flag such as --bits changes how the arguments
// after it are read, and -1, -inf and -nan are arguments.  CLI11 reads
// "-inf" as options, gives no order of flags among positional arguments,
// and reports each error through an exception with a text of its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace exp2f_cli {

// One option of a command.  A flag has no value_name; an option with a
// value takes it as the next argument or after '=' (--threads 4,
// --threads=4).
struct Option {
    const char* name;        // "--threads"
    const char* alias;       // "-b", or nullptr
    const char* value_name;  // "N", or nullptr for a flag
    // Called with the value, or with nullptr for a flag; false if the
    // value is not understood (a flag's result is not used).
    std::function<bool(const char*)> set;
    // What a value must be, for the error message: "a number from 1 to 1024".
    const char* value_rule = nullptr;
};

struct Command {
    const char* name;  // "accuracy"; "" for the evaluation, `exp2f ARG...`
    const char* help;  // the text of --help
    std::vector<Option> options;
    // For a command that takes arguments besides options: called for each
    // in order, between the options' calls; returns an error message, or
    // an empty string if the argument is understood.  Null: the command
    // takes none.
    std::function<std::string(const char*)> operand = {};
    // Whether an argument that begins with '-' and is no option of the
    // command is an operand (-1, -inf) rather than an unknown option.
    std::function<bool(const char*)> dash_operand = {};
};

// Reads argv[1] to argv[argc - 1] for command c, in order.  -h, --help and
// --version are understood by every command, and "--" ends the options.
// Returns -1 when the command is to run, or else the exit status to leave
// with: 0 after --help or --version (1 if that could not be written), 2
// after a usage error, which is reported in one line on stderr.
int parse(const Command& c, int argc, char** argv);

// Prints "exp2f[ COMMAND]: MESSAGE (try 'exp2f[ COMMAND] --help')" on
// stderr and returns 2.
int usage_error(const char* command, const std::string& message);

// A binary32 pattern in hex, with or without 0x, at most 8 digits.
bool parse_bits(const char* s, std::uint32_t& bits);
// A thread count, 1 to 1024.
bool parse_threads(const char* s, unsigned& threads);
// The thread count when none is given: the number of CPUs that the process
// may run on (its affinity mask, as taskset and cgroups' cpusets set it),
// at most 1024.
unsigned default_threads();
// "LO:HI", two patterns in hex, LO <= HI: the patterns LO to HI inclusive,
// returned as [first, end).
bool parse_range(const char* s, std::uint64_t& first, std::uint64_t& end);

// "1.4142135 0x1.6a09e6p+0 0x3fb504f3"
std::string describe(std::uint32_t bits);
// "0x3fb504f3 (0x1.6a09e6p+0)"
std::string bits_and_hex_float(std::uint32_t bits);

// Writes s to stdout (or to another stream) and flushes; on failure prints
// "exp2f[ COMMAND]: cannot write WHAT: REASON" on stderr and returns false.
// A file that the user names is written by exp2f_output::write instead.
bool write_stdout(const char* command, const std::string& s, const char* what);
bool write_to(std::FILE* stream, const char* command, const std::string& s, const char* what);

}  // namespace exp2f_cli
