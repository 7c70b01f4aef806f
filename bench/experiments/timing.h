// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// timing.h - what the experiments' timing programs share: a monotonic
// clock in ns, this core's clock rate timed from a chain of dependent
// integer additions (one cycle each; the virtual machine has no cycle
// counter), and glibc's vector exp2f looked up in libmvec (nullptr where
// it is missing).  Each program keeps its own loop over glibc's routine,
// whose placement is its own (placement.cpp moves it on purpose).
#pragma once

#include <dlfcn.h>
#include <time.h>

namespace exp2f_timing {

inline double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// GHz, from 10^9 additions.
inline double ghz() {
    long n = 1000000000;
    const double t = now();
    __asm__ volatile("1: add $1,%%rax\n add $1,%%rax\n add $1,%%rax\n add $1,%%rax\n sub $4,%0\n jnz 1b"
                     : "+r"(n)::"rax");
    return 1e9 / (now() - t);
}

// A symbol of libmvec.so.1 as the function type F ("_ZGVdN8v_exp2f",
// "_ZGVeN16v_exp2f").
template <class F>
F libmvec(const char* name) {
    void* lib = dlopen("libmvec.so.1", RTLD_NOW);
    return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
}

}  // namespace exp2f_timing
