#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""Time exp2f.exp2f beside np.exp2 and beside the batch routine exp2f_array
called directly, on 10^6 float32 arguments, contiguous and strided.

    taskset -c 10 python3 python/bench/bench_exp2f.py

Each run times every call in turn, --repeat timings of --number calls
each, and keeps the median; --runs runs (3 by default) give the spread,
printed as the range over the runs.  The columns are ns per element and
two ratios: the ufunc's time over exp2f_array's on the same arguments,
contiguous, and over the ufunc's own contiguous time, each the median of
the ratios of timings taken one after the other.  Pin it to one core.
"""

import argparse
import os
import platform
import statistics
import timeit

import numpy as np

import exp2f
from exp2f import _exp2f


def cpu_name():
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def cpus():
    try:
        return ",".join(str(c) for c in sorted(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return "?"


# Layouts of the ufunc's call: (label, arguments, output), each a slice of
# the 2n-element arrays x and y.
LAYOUTS = [
    ("contiguous", lambda x, n: x[:n], lambda y, n: y[:n]),
    ("stride 2 -> contiguous", lambda x, n: x[::2], lambda y, n: y[:n]),
    ("stride 2 -> stride 2", lambda x, n: x[::2], lambda y, n: y[::2]),
    ("reversed -> contiguous", lambda x, n: x[n - 1::-1], lambda y, n: y[:n]),
]


def spread(values, digits=3):
    low, high = min(values), max(values)
    return f"{low:.{digits}f}" if len(values) == 1 else f"{low:.{digits}f}-{high:.{digits}f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", type=int, default=10**6)
    parser.add_argument("--number", type=int, default=20, help="calls per timing")
    parser.add_argument("--repeat", type=int, default=11, help="timings per call and run")
    parser.add_argument("--runs", type=int, default=3, help="runs, for the spread")
    args = parser.parse_args()
    if min(args.size, args.number, args.repeat, args.runs) < 1:
        parser.error("--size, --number, --repeat and --runs must be positive")

    n = args.size
    rng = np.random.default_rng(1)
    print(f"{cpu_name()}; CPUs {cpus()}; NumPy {np.__version__}; exp2f {exp2f.__version__}; "
          f"{n} float32 per call; {args.runs} runs of the median of {args.repeat} x {args.number} calls")

    with np.errstate(all="ignore"):
        for label, low, high in (("[-1, 1]", -1, 1), ("[-150, 128]", -150, 128)):
            x = rng.uniform(low, high, 2 * n).astype(np.float32)
            y = np.empty_like(x)
            calls = {"exp2f_array": lambda: _exp2f._array(y[:n], x[:n]),
                     "np.exp2 contiguous": lambda: np.exp2(x[:n], out=y[:n]),
                     "np.exp2 stride 2 -> stride 2": lambda: np.exp2(x[::2], out=y[::2])}
            for name, xs, ys in LAYOUTS:
                calls[name] = lambda xs=xs(x, n), ys=ys(y, n): exp2f.exp2f(xs, out=ys)
            runs = []
            for _ in range(args.runs):
                # The calls take turns, so that a change in the machine's
                # load affects all of them alike and their ratios hold.
                times = {name: [] for name in calls}
                for _ in range(args.repeat):
                    for name, call in calls.items():
                        times[name].append(timeit.timeit(call, number=args.number))
                t = {name: statistics.median(v) / args.number / n * 1e9 for name, v in times.items()}
                # A ratio is the median of the ratios of timings taken one
                # after the other, which share the machine's load.
                for name, _, _ in LAYOUTS:
                    for base in ("exp2f_array", "contiguous"):
                        t[name, base] = statistics.median(a / b for a, b in zip(times[name], times[base]))
                runs.append(t)

            print(f"\narguments {label}: exp2f_array {spread([r['exp2f_array'] for r in runs])} ns per element")
            print(f"{'layout':<24}{'exp2f.exp2f':>14}{'np.exp2':>14}{'/ exp2f_array':>15}{'/ contiguous':>15}")
            for name, _, _ in LAYOUTS:
                ns = [r[name] for r in runs]
                numpy = [r[f"np.exp2 {name}"] for r in runs] if f"np.exp2 {name}" in runs[0] else None
                print(f"{name:<24}{spread(ns):>14}{spread(numpy) if numpy else '':>14}"
                      f"{spread([r[name, 'exp2f_array'] for r in runs]):>15}"
                      f"{spread([r[name, 'contiguous'] for r in runs]):>15}")


if __name__ == "__main__":
    main()
