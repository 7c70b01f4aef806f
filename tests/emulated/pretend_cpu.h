/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// pretend_cpu.h - the probe's answers replaced, for the emulated builds
// (tests only): forced into each of their files (-include) before
// exp2f_dispatch.h, whose probe asks __builtin_cpu_supports and
// __builtin_cpu_is, which this makes ask exp2f_pretend::machine first.  By
// default it reports an AMD processor with AVX-512F and AVX-512DQ wherever
// the processor has AVX2 and FMA, which the emulated AVX-512 files need,
// and the processor's own answers to every other question: so the policy
// tables pick their AVX-512 rows and the emulated entries run.  A test may
// set other answers (test_policy.cpp).  Inside the macros' own expansion
// the names are the compiler's built-ins again.
#pragma once

namespace exp2f_pretend {

enum Answer : unsigned char {
    real,  // the processor's own
    yes,
    no,
    emulated,  // yes where the processor has AVX2 and FMA
};

struct Machine {
    Answer amd, fma, avx2, avx512f, avx512dq;
};

// Constant-initialised, so that exp2f's resolver, which runs before any
// constructor, reads it as set.
inline Machine machine = {emulated, real, real, emulated, emulated};

#define EXP2F_PRETEND_INLINE __attribute__((always_inline)) inline

EXP2F_PRETEND_INLINE bool same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The answer the machine sets for the feature or vendor named, real for
// any other.
EXP2F_PRETEND_INLINE Answer of(const char* name) {
    const Machine& m = machine;
    return same(name, "amd")        ? m.amd
           : same(name, "fma")      ? m.fma
           : same(name, "avx2")     ? m.avx2
           : same(name, "avx512f")  ? m.avx512f
           : same(name, "avx512dq") ? m.avx512dq
                                    : real;
}

EXP2F_PRETEND_INLINE bool answer(Answer a, bool really) {
    switch (a) {
        case yes:
            return true;
        case no:
            return false;
        case emulated:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        default:
            return really;
    }
}

}  // namespace exp2f_pretend

// The probe's own built-ins, replaced in the test builds alone.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#define __builtin_cpu_supports(feature) \
    ::exp2f_pretend::answer(::exp2f_pretend::of(feature), __builtin_cpu_supports(feature))
#define __builtin_cpu_is(vendor) ::exp2f_pretend::answer(::exp2f_pretend::of(vendor), __builtin_cpu_is(vendor))
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
