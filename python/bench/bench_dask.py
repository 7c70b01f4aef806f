#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""Time all 2^32 patterns through exp2f.exp2f on a dask.distributed
LocalCluster of worker processes beside the exhaustive test's threads in one
process, each reducing its results to the chunk digests and checking them
against tests/data.

    taskset -c 0-3 python3 python/bench/bench_dask.py --workers 4

The cluster has --workers processes of one thread on 127.0.0.1; the thread
run (python/tests/test_exhaustive.py's own code, as python/run-tests runs
it) has as many threads.  The two take turns, --repeat times; the cluster's
start is timed apart.  Pin the script to as many cores as workers.
"""

import argparse
import logging
import os
import sys
import time
import warnings
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import distributed

import exp2f

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from test_dask import digests  # noqa: E402
from test_exhaustive import CHUNKS, committed_digest, mismatching_chunks  # noqa: E402


def on_the_cluster(client, expected):
    # The graph of python/tests/test_dask.py, whose functions the workers
    # import from there: they start with this process's sys.path.
    found = client.compute(digests(0, 1 << 32)).result()
    return [c for c in range(CHUNKS) if int(found[c]) != expected[c]]


def in_threads(workers, expected):
    with ThreadPoolExecutor(workers) as pool:
        parts = pool.map(mismatching_chunks, [range(w, CHUNKS, workers) for w in range(workers)],
                         [expected] * workers)
        return sorted(c for part in parts for c in part)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    if args.workers < 1 or args.repeat < 1:
        parser.error("--workers and --repeat must be positive")
    expected = committed_digest()
    cores = len(os.sched_getaffinity(0))
    print(f"exp2f {exp2f.__version__}; {args.workers} workers or threads on {cores} cores; pid {os.getpid()}")
    start = time.perf_counter()
    with distributed.LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, silence_logs=logging.ERROR) as cluster, \
            distributed.Client(cluster) as client:
        print(f"cluster started in {time.perf_counter() - start:.2f} s")
        # NumPy's warnings for the arguments that overflow and underflow,
        # which would go to the workers' stderr.
        client.run(warnings.filterwarnings, "ignore", category=RuntimeWarning)
        for run in range(args.repeat):
            times = {}
            for name, work in (("threads", lambda: in_threads(args.workers, expected)),
                               ("cluster", lambda: on_the_cluster(client, expected))):
                start = time.perf_counter()
                bad = work()
                times[name] = time.perf_counter() - start
                if bad:
                    sys.exit(f"bench_dask: {name}: {len(bad)} chunks differ from the digest")
            print(f"run {run + 1}: threads {times['threads']:.2f} s, cluster {times['cluster']:.2f} s, "
                  f"cluster/threads {times['cluster'] / times['threads']:.2f}")


if __name__ == "__main__":
    main()
