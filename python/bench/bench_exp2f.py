#!/usr/bin/env python3
"""Time exp2f.exp2f beside np.exp2 and beside the batch routine exp2f_array
called directly, on 10^6 float32 arguments, contiguous and strided.

    taskset -c 12 python3 python/bench/bench_exp2f.py

Prints ns per element, the median of --repeat timings of --number calls
each, and the ufunc's time over exp2f_array's.  Pin it to one core; run it
a few times to see the spread.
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", type=int, default=10**6)
    parser.add_argument("--number", type=int, default=20, help="calls per timing")
    parser.add_argument("--repeat", type=int, default=15, help="timings per case")
    args = parser.parse_args()
    if args.size < 1 or args.number < 1 or args.repeat < 1:
        parser.error("--size, --number and --repeat must be positive")

    n = args.size
    rng = np.random.default_rng(1)

    def ns_per_element(**calls):
        # The calls take turns, so that a change in the machine's load
        # affects all of them alike and their ratio stays meaningful.
        times = {name: [] for name in calls}
        for _ in range(args.repeat):
            for name, call in calls.items():
                times[name].append(timeit.timeit(call, number=args.number))
        return {name: statistics.median(t) / args.number / n * 1e9 for name, t in times.items()}

    print(f"{cpu_name()}; NumPy {np.__version__}; exp2f {exp2f.__version__}; "
          f"{n} float32 per call; pid {os.getpid()}")
    print(f"{'arguments':<16}{'layout':<12}{'exp2f.exp2f':>12}{'np.exp2':>10}{'exp2f_array':>13}{'ufunc/array':>13}")
    with np.errstate(all="ignore"):
        for label, low, high in (("[-1, 1]", -1, 1), ("[-150, 128]", -150, 128)):
            x = rng.uniform(low, high, 2 * n).astype(np.float32)
            y = np.empty_like(x)
            xc, yc = x[:n], y[:n]
            xs, ys = x[::2], y[::2]
            t = ns_per_element(ufunc=lambda: exp2f.exp2f(xc, out=yc), numpy=lambda: np.exp2(xc, out=yc),
                               batch=lambda: _exp2f._array(yc, xc),
                               ufunc_strided=lambda: exp2f.exp2f(xs, out=ys),
                               numpy_strided=lambda: np.exp2(xs, out=ys))
            print(f"{label:<16}{'contiguous':<12}{t['ufunc']:>12.3f}{t['numpy']:>10.3f}{t['batch']:>13.3f}"
                  f"{t['ufunc'] / t['batch']:>13.3f}")
            print(f"{label:<16}{'stride 2':<12}{t['ufunc_strided']:>12.3f}{t['numpy_strided']:>10.3f}{'':>13}"
                  f"{t['ufunc_strided'] / t['batch']:>13.3f}")

if __name__ == "__main__":
    main()
