#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""Time exp2f.exp2f in Numba's compiled code beside the same calls from C,
on 10^6 float32 arguments: the array call beside exp2f_array, and a loop of
scalar calls beside the same loop in C.

    taskset -c 12 python3 python/bench/bench_numba.py

The C side is a small shared object that this script builds, with the
library built by the repository's CMake as python/setup.py builds it
(folder --build, default build/bench-numba), and calls through ctypes once
per 10^6 elements.  Prints ns per element, the median of --repeat timings of
--number calls each, and Numba's time over C's.  Pin it to one core; run it
a few times to see the spread.
"""

import argparse
import ctypes
import os
import statistics
import subprocess
import sys
import timeit
from pathlib import Path

import numba
import numpy as np

import exp2f
from bench_exp2f import cpu_name

ROOT = Path(__file__).resolve().parents[2]

C_SOURCE = r"""
#include <stddef.h>
#include "exp2f.h"

void c_array(float *y, const float *x, size_t n) { exp2f_array(y, x, n); }

void c_loop(float *y, const float *x, size_t n) {
    for (size_t i = 0; i < n; ++i) y[i] = exp2f(x[i]);
}
"""


def build_c(folder):
    """The library (exp2f_static, Release) and c_array / c_loop linked with
    it, its symbols kept inside as in the extension."""
    folder.mkdir(parents=True, exist_ok=True)
    cmake = folder / "cmake"
    steps = [
        ["cmake", "-S", str(ROOT), "-B", str(cmake), "-DCMAKE_BUILD_TYPE=Release", "-DEXP2F_BUILD_TESTS=OFF",
         "-DEXP2F_BUILD_TOOLS=OFF", "-DEXP2F_BUILD_BENCHMARKS=OFF", "-DEXP2F_BUILD_SHARED=OFF"],
        ["cmake", "--build", str(cmake), "--target", "exp2f_static", "-j4"],
    ]
    source = folder / "loops.c"
    source.write_text(C_SOURCE)
    shared = folder / "loops.so"
    steps.append([os.environ.get("CC", "cc"), "-O2", "-fPIC", "-shared", "-fno-builtin-exp2f",
                  "-I", str(ROOT / "include"), str(source), str(cmake / "libexp2f.a"),
                  "-Wl,--exclude-libs,ALL", "-o", str(shared)])
    for command in steps:
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"bench_numba: '{' '.join(command)}' failed:\n{run.stdout}{run.stderr}")
    library = ctypes.CDLL(str(shared))
    pointer = ctypes.POINTER(ctypes.c_float)
    for name in ("c_array", "c_loop"):
        getattr(library, name).argtypes = [pointer, pointer, ctypes.c_size_t]
        getattr(library, name).restype = None
    return library


@numba.njit(nogil=True)
def numba_array(x, y):
    exp2f.exp2f(x, y)


@numba.njit(nogil=True)
def numba_loop(x, y):
    for i in range(x.size):
        y[i] = exp2f.exp2f(x[i])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", type=int, default=10**6)
    parser.add_argument("--number", type=int, default=20, help="calls per timing")
    parser.add_argument("--repeat", type=int, default=15, help="timings per case")
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "bench-numba", help="folder for the C side")
    args = parser.parse_args()
    if args.size < 1 or args.number < 1 or args.repeat < 1:
        parser.error("--size, --number and --repeat must be positive")

    library = build_c(args.build)
    n = args.size
    rng = np.random.default_rng(1)

    def ns_per_element(**calls):
        # The calls take turns, so that a change in the machine's load
        # affects all of them alike and their ratios stay meaningful.
        times = {name: [] for name in calls}
        for _ in range(args.repeat):
            for name, call in calls.items():
                times[name].append(timeit.timeit(call, number=args.number))
        return {name: statistics.median(t) / args.number / n * 1e9 for name, t in times.items()}

    print(f"{cpu_name()}; Numba {numba.__version__}; NumPy {np.__version__}; exp2f {exp2f.__version__}; "
          f"{n} float32 per call; pid {os.getpid()}")
    print(f"{'arguments':<14}{'call':<8}{'Numba':>9}{'C':>9}{'Numba/C':>10}")
    with np.errstate(all="ignore"):
        for label, low, high in (("[-1, 1]", -1, 1), ("[-150, 128]", -150, 128)):
            x = rng.uniform(low, high, n).astype(np.float32)
            y = np.empty_like(x)
            px, py = (a.ctypes.data_as(ctypes.POINTER(ctypes.c_float)) for a in (x, y))
            numba_array(x, y), numba_loop(x, y)  # compiled before the timings
            t = ns_per_element(numba_array=lambda: numba_array(x, y), c_array=lambda: library.c_array(py, px, n),
                               numba_loop=lambda: numba_loop(x, y), c_loop=lambda: library.c_loop(py, px, n))
            for call in ("array", "loop"):
                a, c = t["numba_" + call], t["c_" + call]
                print(f"{label:<14}{call:<8}{a:>9.3f}{c:>9.3f}{a / c:>10.3f}")


if __name__ == "__main__":
    main()
