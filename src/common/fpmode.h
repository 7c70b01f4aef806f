/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// fpmode.h - the floating-point mode in which the batch routine runs.
//
// exp2f_array gives the round-to-nearest results of exp2f whatever the
// caller's floating-point control settings, so that its bits never depend
// on the caller's mode nor on the variant the processor runs.  Each variant
// opens a DefaultMode for the duration of its work: if the control register
// holds anything but the default (round to nearest, no flush-to-zero, no
// denormals-are-zero, no default-NaN mode, exceptions masked), it is set to
// the default, and on return the caller's control bits are written back.
// The exception flags raised meanwhile are kept (their values are not part
// of exp2f_array's contract); the caller's own flags are never cleared.
//
// Where the routine's arithmetic has no such register (software floating
// point, WebAssembly) there is nothing to do.  The register is read and
// written with instructions that also act as compiler barriers for memory,
// and each variant does all of its floating-point work on values loaded
// after the mode is set and stored before it is restored.
#pragma once

#include <stdint.h>

// Internal linkage (the unnamed namespace), like everything the batch
// variants share: each file, whatever instruction set it is compiled for
// (-msse2, -mavx2), keeps its own copy, which the linker never merges with
// another file's (out-of-line copies appear at -O0).
namespace exp2f_fpmode {
namespace {

// Each architecture's control register: its word, the bits that are flags
// (kept as they are), the default control bits, and where one instruction
// reads it and one writes it (EXP2F_FPMODE_ACCESS: the two instructions
// and the operand's constraint), get() and set() below.
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
// MXCSR: exception flags in bits 0-5; DAZ 6, exception masks 7-12, rounding
// 13-14, FTZ 15.  The default is 0x1F80 (every exception masked).
using word = uint32_t;
constexpr word flag_bits = 0x3F;
constexpr word default_control = 0x1F80;
#define EXP2F_FPMODE_ACCESS "stmxcsr %0", "ldmxcsr %0", "m"
#elif defined(__aarch64__)
// FPCR holds control bits only (the flags are in FPSR); 0 is round to
// nearest, no flushing, NaN propagation, no traps.
using word = uint64_t;
constexpr word flag_bits = 0;
constexpr word default_control = 0;
#define EXP2F_FPMODE_ACCESS "mrs %0, fpcr", "msr fpcr, %0", "r"
#elif defined(__arm__) && defined(__ARM_FP) && !defined(__SOFTFP__)
// FPSCR: condition flags in bits 27-31 and the cumulative exception flags
// in 0-4 and 7; the rest is control (rounding 22-23, FZ 24, DN 25, AHP 26,
// trap enables), all 0 by default.
using word = uint32_t;
constexpr word flag_bits = 0xF800009F;
constexpr word default_control = 0;
#define EXP2F_FPMODE_ACCESS "vmrs %0, fpscr", "vmsr fpscr, %0", "r"
#elif defined(__riscv) && defined(__riscv_flen)
// fcsr: exception flags in bits 0-4, rounding mode (frm) in 5-7, 0 being
// round to nearest, ties to even.  RISC-V has no flushing modes.
using word = uint32_t;
constexpr word flag_bits = 0x1F;
constexpr word default_control = 0;
#define EXP2F_FPMODE_ACCESS "frcsr %0", "fscsr %0", "r"
#elif (defined(__powerpc__) || defined(__powerpc64__)) && !defined(_SOFT_FLOAT) && !defined(__NO_FPRS__)
// FPSCR, read and written through a floating-point register: rounding in
// bits 0-1, non-IEEE (flushing) mode in bit 2, exception enables in 3-7,
// all 0 by default; the rest is status, exception flags among them.
using word = uint64_t;
constexpr word flag_bits = ~static_cast<word>(0xFF);
constexpr word default_control = 0;
inline word get() {
    double d;
    __asm__ __volatile__("mffs %0" : "=f"(d) : : "memory");
    return __builtin_bit_cast(word, d);
}
inline void set(word w) {
    const double d = __builtin_bit_cast(double, w);
    __asm__ __volatile__("mtfsf 0xff, %0" : : "f"(d) : "memory");
}
#define EXP2F_HAVE_FPMODE 1
#elif defined(__s390__) || defined(__s390x__)
// FPC: exception masks in bits 24-31 and the binary rounding mode in bits
// 0-2, all 0 by default; flags, data-exception code and the decimal
// rounding mode in between.
using word = uint32_t;
constexpr word flag_bits = 0x00FFFFF8;
constexpr word default_control = 0;
#define EXP2F_FPMODE_ACCESS "efpc %0", "sfpc %0", "d"
#else
#define EXP2F_HAVE_FPMODE 0
#endif

#if defined(EXP2F_FPMODE_ACCESS)
// NOLINTBEGIN(bugprone-macro-parentheses): an asm statement's template and constraint, which take none
#define EXP2F_FPMODE_GET_SET(read, write, operand)                \
    inline word get() {                                           \
        word w;                                                   \
        __asm__ __volatile__(read : "=" operand(w) : : "memory"); \
        return w;                                                 \
    }                                                             \
    inline void set(word w) { __asm__ __volatile__(write : : operand(w) : "memory"); }
// NOLINTEND(bugprone-macro-parentheses)
#define EXP2F_FPMODE_EXPAND(macro, args) macro(args)
EXP2F_FPMODE_EXPAND(EXP2F_FPMODE_GET_SET, EXP2F_FPMODE_ACCESS)
#undef EXP2F_FPMODE_EXPAND
#undef EXP2F_FPMODE_GET_SET
#undef EXP2F_FPMODE_ACCESS
#define EXP2F_HAVE_FPMODE 1
#endif

#if EXP2F_HAVE_FPMODE
class DefaultMode {
public:
    DefaultMode() : saved_(get()), changed_((saved_ & ~flag_bits) != default_control) {
        if (changed_) set((saved_ & flag_bits) | default_control);
    }
    ~DefaultMode() {
        if (changed_) set((get() & flag_bits) | (saved_ & ~flag_bits));
    }
    DefaultMode(const DefaultMode&) = delete;
    DefaultMode& operator=(const DefaultMode&) = delete;

private:
    word saved_;
    bool changed_;
};
#else
// Targets whose arithmetic ignores any mode (software floating point,
// WebAssembly): nothing to set.
class DefaultMode {
public:
    DefaultMode() {}   // NOLINT(modernize-use-equals-default): user-provided, so that an unused one draws no warning
    ~DefaultMode() {}  // NOLINT(modernize-use-equals-default): the same
    DefaultMode(const DefaultMode&) = delete;
    DefaultMode& operator=(const DefaultMode&) = delete;
};
#endif

}  // namespace
}  // namespace exp2f_fpmode
