/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// batch/frame.h - the frame of the batch kernels, written once: the entry,
// which runs the kernel in the default floating-point mode whatever the
// caller's (common/fpmode.h); the loop over the arrays by steps; and the
// arguments that fill no whole step.  (The NEON kernel, whose steps decide
// by themselves whether they hand their flagged lanes on, takes the entry
// alone, in_default_mode.)  A kernel passes its step as a class:
//
//   struct Kernel {
//       static constexpr std::size_t lanes;  // the arguments of one step
//       using context = ...;                 // what the loop keeps in
//       static context load();               // registers (the table)
//       // y[0..lanes) from x[0..lanes); y == x is allowed: every
//       // argument is read before any result is stored.
//       static void step(float* y, const float* x, const context& c);
//   };
//
// The last 1 to lanes - 1 arguments go through a zero-padded buffer, one
// step in place.  A kernel whose step handles only the common arguments
// also has
//
//       // Whether x[0..lanes) holds an argument that step does not handle.
//       static bool needs_other(const float* x);
//       // The kernel for such steps, and for the last arguments.
//       static void other(float* y, const float* x, std::size_t n);
//       static constexpr std::size_t run_steps;  // steps per call of other
//
// (and, in place of step, may take a block of steps: takes_blocks below)
// and the loop hands other a run of run_steps steps (or the rest of the
// whole steps) from a step that needs it, until the step after a run
// needs it no more: where such arguments are common, the choice then costs
// no mispredicted branch per step.  other must read each argument before
// it stores the result (in-place calls) and run in the default mode, as
// every kernel's loop does.
//
// The special lanes, the same rule in every kernel, each in its own
// instructions as its function special_lanes(r, x, ...): a lane whose
// argument is special (|x| >= 128 or NaN) gets exp2f's answer by masks,
// +inf for x >= 128 (+inf included), +0 for x <= -150 (-inf included) and
// x + x for a NaN (quieted); the main path's value in that lane is
// discarded (its table index is in range whatever x is, so it reads
// nothing outside the table).  The lanes with -150 < x < 128 keep the
// main path's value.
//
// Internal linkage (an unnamed namespace): each kernel's file compiles the
// frame for its own instruction set, and no copy compiled for one can
// stand in for another's at link time.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstring>

#include "common/fpmode.h"

namespace {
namespace frame {

template <class Kernel>
concept hands_off = requires(const float* x) {
    {Kernel::needs_other(x)};
    Kernel::run_steps;
};

// A kernel that hands off may also take its common steps a block at a
// time: static std::size_t block(float* y, const float* x, std::size_t n,
// const context& c), given a first step that needs no other, does the
// steps from there up to the first that does (at least one, all within
// n) and returns the arguments it did.
template <class Kernel>
concept takes_blocks = requires(float* y, const float* x, std::size_t n, const typename Kernel::context& c) {
    { Kernel::block(y, x, n, c) } -> std::same_as<std::size_t>;
};

// The start of each kernel's loop on a 64-byte boundary on x86, where the
// loops' speed moves with their offset from one (docs/performance.md,
// "Code placement"): aligned, it is the same in every link of the
// library, the consumer's included.
#if defined(__x86_64__) || defined(__i386__)
#define EXP2F_LOOP_ALIGNED gnu::aligned(64)
#else
#define EXP2F_LOOP_ALIGNED
#endif

// The arrays, in the mode that entry sets (kept out of line so that none
// of its work is moved across the mode's change and restoration).  The
// step is inlined into the loop, so that its constants and the table stay
// in registers.
template <class Kernel>
[[gnu::noinline, EXP2F_LOOP_ALIGNED]] void loop(float* y, const float* x, std::size_t n) {
    constexpr std::size_t lanes = Kernel::lanes;
    const typename Kernel::context c = Kernel::load();
    std::size_t i = 0;
    if constexpr (hands_off<Kernel>) {
        constexpr std::size_t run_lanes = Kernel::run_steps * lanes;
        while (n - i >= lanes) {
            if constexpr (takes_blocks<Kernel>) {
                while (n - i >= lanes && !Kernel::needs_other(x + i)) i += Kernel::block(y + i, x + i, n - i, c);
            } else {
                for (; n - i >= lanes && !Kernel::needs_other(x + i); i += lanes) Kernel::step(y + i, x + i, c);
            }
            while (n - i >= lanes && Kernel::needs_other(x + i)) {
                const std::size_t whole = (n - i) / lanes * lanes, run = whole < run_lanes ? whole : run_lanes;
                Kernel::other(y + i, x + i, run);
                i += run;
            }
        }
        if (i < n) Kernel::other(y + i, x + i, n - i);
    } else {
        for (; n - i >= lanes; i += lanes) Kernel::step(y + i, x + i, c);
        if (i < n) {
            // The last 1 to lanes - 1 arguments, through a zero-padded
            // buffer.
            float buf[lanes] = {};
            std::memcpy(buf, x + i, (n - i) * sizeof(float));
            Kernel::step(buf, buf, c);
            std::memcpy(y + i, buf, (n - i) * sizeof(float));
        }
    }
}

// y[i] = exp2f(x[i]) for i < n by a loop of a kernel's own, kept out of
// line as loop is, in the default mode.
template <void (*own_loop)(float*, const float*, std::size_t)>
inline void in_default_mode(float* y, const float* x, std::size_t n) {
    // cppcheck-suppress unusedVariable ; a scope guard: its constructor and destructor do the work
    const exp2f_fpmode::DefaultMode mode;
    own_loop(y, x, n);
}

// A kernel's entry, y[i] = exp2f(x[i]) for i < n.
template <class Kernel>
inline void entry(float* y, const float* x, std::size_t n) {
    in_default_mode<loop<Kernel>>(y, x, n);
}

}  // namespace frame
}  // namespace
