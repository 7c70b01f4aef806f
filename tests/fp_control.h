/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// fp_control.h - the floating-point control register, where a test can
// reach it: x86's MXCSR (SSE arithmetic) and AArch64's FPCR.  get() returns
// the control bits alone (MXCSR's exception flags, bits 0-5, left out; FPCR
// holds no flags), and set() writes control bits and keeps the flags as
// they are.  The tests read the register with their own instructions, not
// with the library's code that they check.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#include <xmmintrin.h>
#define EXP2F_TEST_CONTROL 1
namespace fp_control {
inline const char* const name = "MXCSR";
constexpr std::uint64_t ftz = 0x8000;  // flush subnormal results to zero
constexpr std::uint64_t daz = 0x0040;  // read subnormal operands as zero
constexpr std::uint64_t flush_bits = ftz | daz;
inline std::uint64_t get() { return _mm_getcsr() & ~0x3Fu; }
inline void set(std::uint64_t c) { _mm_setcsr(static_cast<unsigned>(c) | (_mm_getcsr() & 0x3Fu)); }
}  // namespace fp_control
#elif defined(__aarch64__)
#define EXP2F_TEST_CONTROL 1
namespace fp_control {
inline const char* const name = "FPCR";
constexpr std::uint64_t flush_bits = std::uint64_t{1} << 24;  // FZ: results and operands alike
inline std::uint64_t get() {
    std::uint64_t c;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(c));
    return c;
}
inline void set(std::uint64_t c) { __asm__ __volatile__("msr fpcr, %0" : : "r"(c)); }
}  // namespace fp_control
#else
#define EXP2F_TEST_CONTROL 0
#endif
