# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""Threads calling the ufunc at once get the bits of a lone call, and the
loop runs without the GIL."""

import threading

import numpy as np

import exp2f
from exp2f import _exp2f

f = exp2f.exp2f


def test_loop_runs_without_the_gil():
    f(np.zeros(100_000, dtype=np.float32))
    assert _exp2f._loop_held_gil() is False
    f(np.zeros(100_000, dtype=np.float32)[::-2])
    assert _exp2f._loop_held_gil() is False


def test_concurrent_calls_give_the_bits_of_a_lone_call(sample):
    with np.errstate(all="ignore"):
        data = [np.roll(np.tile(sample, 40), 997 * i) for i in range(8)]
        expected = [f(x).view(np.uint32) for x in data]
    start = threading.Barrier(len(data))
    results = [None] * len(data)

    def work(i):
        out = np.empty(data[i].size, dtype=np.float32)
        start.wait()
        with np.errstate(all="ignore"):
            for _ in range(5):
                if i % 2:
                    f(data[i][::-1], out=out[::-1])
                else:
                    f(data[i], out=out)
                if not np.array_equal(out.view(np.uint32), expected[i]):
                    results[i] = False
                    return
        results[i] = True

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(data))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [True] * len(data)
