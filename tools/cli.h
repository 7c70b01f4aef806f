// cli.h - helpers shared by the tool's commands: reading options, showing
// binary32 values, writing output whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace exp2f_cli {

// A binary32 pattern in hex, with or without 0x, at most 8 digits.
bool parse_bits(const char* s, std::uint32_t& bits);
// A thread count, 1 to 1024.
bool parse_threads(const char* s, unsigned& threads);
// "LO:HI", two patterns in hex, LO <= HI: the patterns LO to HI inclusive,
// returned as [first, end).
bool parse_range(const char* s, std::uint64_t& first, std::uint64_t& end);

// "1.4142135 0x1.6a09e6p+0 0x3fb504f3"
std::string describe(std::uint32_t bits);
// "0x3fb504f3 (0x1.6a09e6p+0)"
std::string bits_and_hex_float(std::uint32_t bits);

// Prints "exp2f COMMAND: MESSAGE (try 'exp2f COMMAND --help')" and returns 2.
int usage_error(const char* command, const std::string& message);

// Writes s to f and flushes; on failure prints one line on stderr and
// returns false.
bool write_all(std::FILE* f, const std::string& s, const char* what);

}  // namespace exp2f_cli
