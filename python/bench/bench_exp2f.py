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

    def ns_per_element(call):
        times = timeit.repeat(call, number=args.number, repeat=args.repeat)
        return statistics.median(times) / args.number / n * 1e9

    print(f"{cpu_name()}; NumPy {np.__version__}; exp2f {exp2f.__version__}; "
          f"{n} float32 per call; pid {os.getpid()}")
    print(f"{'arguments':<16}{'layout':<12}{'exp2f.exp2f':>12}{'np.exp2':>10}{'exp2f_array':>13}{'ufunc/array':>13}")
    with np.errstate(all="ignore"):
        for label, low, high in (("[-1, 1]", -1, 1), ("[-150, 128]", -150, 128)):
            x = rng.uniform(low, high, 2 * n).astype(np.float32)
            y = np.empty_like(x)
            xc, yc = x[:n], y[:n]
            xs, ys = x[::2], y[::2]
            ufunc = ns_per_element(lambda: exp2f.exp2f(xc, out=yc))
            numpy = ns_per_element(lambda: np.exp2(xc, out=yc))
            batch = ns_per_element(lambda: _exp2f._array(yc, xc))
            print(f"{label:<16}{'contiguous':<12}{ufunc:>12.3f}{numpy:>10.3f}{batch:>13.3f}{ufunc / batch:>13.3f}")
            ufunc = ns_per_element(lambda: exp2f.exp2f(xs, out=ys))
            numpy = ns_per_element(lambda: np.exp2(xs, out=ys))
            print(f"{label:<16}{'stride 2':<12}{ufunc:>12.3f}{numpy:>10.3f}{'':>13}{ufunc / batch:>13.3f}")


if __name__ == "__main__":
    main()
