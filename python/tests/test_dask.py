# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""exp2f.exp2f on Dask arrays: lazy, pickled into worker processes, and all
2^32 patterns on a local cluster against the committed digest, with the
arguments made and the results reduced on the workers."""

import logging
import os
import pickle
import subprocess
import sys
import warnings

import numpy as np
import pytest

da = pytest.importorskip("dask.array", reason="Dask is not installed (Debian: python3-dask)")
distributed = pytest.importorskip("distributed", reason="dask.distributed is not installed (Debian: python3-distributed)")

import dask  # noqa: E402

import exp2f  # noqa: E402
from exp2f import _exp2f  # noqa: E402
from test_exhaustive import CHUNK_BITS, CHUNKS, committed_digest  # noqa: E402

# Tornado, as Debian 12's dask.distributed starts it.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")

# One task makes, computes and reduces 2^24 patterns: 16 digest chunks.
TASK_BITS = 24


def chunk_digests(y):
    """The digests of the 2^20-pattern chunks of a block of results."""
    words = y.view(np.uint32).reshape(-1, 1 << CHUNK_BITS)
    return np.array([_exp2f._digest(w) for w in words], dtype=np.uint64)


def digests(start, stop):
    """The digests of the chunks of patterns start .. stop-1, as a graph: the
    patterns made by tasks (da.arange), never sent from here."""
    x = da.arange(start, stop, chunks=1 << TASK_BITS, dtype=np.uint32).view(np.float32)
    y = exp2f.exp2f(x)
    return y.map_blocks(chunk_digests, dtype=np.uint64, chunks=(1 << (TASK_BITS - CHUNK_BITS),))


def mismatches(found, first_chunk=0):
    expected = committed_digest()
    return [first_chunk + i for i, d in enumerate(found) if int(d) != expected[first_chunk + i]]


@pytest.fixture(scope="module")
def client():
    # Worker processes on the loopback interface only; the cluster and the
    # client close however the tests end.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, silence_logs=logging.ERROR) as cluster:
        with distributed.Client(cluster, set_as_default=False) as client:
            # NumPy's warnings for the arguments that overflow and underflow,
            # which would go to the workers' stderr.
            client.run(warnings.filterwarnings, "ignore", category=RuntimeWarning)
            yield client


def test_every_pattern_on_a_cluster_of_worker_processes(client):
    pids = client.run(os.getpid)
    assert len(set(pids.values()) - {os.getpid()}) == 2
    found = client.compute(digests(0, 1 << 32)).result(timeout=1200)
    assert found.shape == (CHUNKS,)
    bad = mismatches(found)
    assert not bad, f"{len(bad)} chunks differ, the first at pattern {bad[0] << CHUNK_BITS:#010x}"


def test_the_ufunc_pickles_by_name_and_runs_in_the_workers(client, sample):
    assert pickle.loads(pickle.dumps(exp2f.exp2f)) is exp2f.exp2f
    with np.errstate(all="ignore"):
        want = exp2f.exp2f(sample).view(np.uint32)
    got = client.submit(exp2f.exp2f, sample).result()
    assert np.array_equal(got.view(np.uint32), want)
    # Unpickled in a process that has not imported exp2f yet.
    code = "import pickle, sys, numpy as np; print(pickle.load(sys.stdin.buffer)(np.float32(0.5)).view(np.uint32))"
    run = subprocess.run([sys.executable, "-c", code], input=pickle.dumps(exp2f.exp2f), capture_output=True)
    assert run.returncode == 0, run.stderr.decode()
    assert run.stdout.strip() == b"1068827891"


def test_the_threaded_scheduler():
    # 128 chunks, from -112 down to -1.75 * 2^22: the subnormal results,
    # the edges of underflow (-126 and -150) and results of +0.
    first, count = 0xC2E, 128
    found = digests(first << CHUNK_BITS, (first + count) << CHUNK_BITS).compute(scheduler="threads")
    assert not mismatches(found, first)


def test_the_graph_is_built_without_computing():
    made = []

    def block(i):
        made.append(i)
        return np.full(4, i, dtype=np.float32)

    x = da.concatenate([da.from_delayed(dask.delayed(block)(i), shape=(4,), dtype=np.float32) for i in range(3)])
    y = exp2f.exp2f(x)
    assert isinstance(y, da.Array) and y.dtype == np.float32 and y.chunks == x.chunks
    assert made == []
    assert np.array_equal(y.compute(scheduler="sync"), np.repeat(np.float32([1, 2, 4]), 4))
    assert sorted(made) == [0, 1, 2]


def test_float64_is_refused_when_the_graph_is_built_and_astype_converts():
    x = da.linspace(-10, 10, 12, chunks=5)  # float64, as Dask makes it
    with pytest.raises(TypeError):
        exp2f.exp2f(x)
    # The form that works: the conversion in the graph, then the ufunc.
    y = exp2f.exp2f(x.astype(np.float32))
    assert y.dtype == np.float32 and y.chunks == x.chunks
    assert np.array_equal(y.compute(scheduler="sync").view(np.uint32),
                          exp2f.exp2f(x.compute().astype(np.float32)).view(np.uint32))
    # Dask keeps dtype= as its result's type and calls the ufunc on float64
    # blocks without it: the blocks' refusal says what to write instead.
    with pytest.raises(TypeError, match=r"\(float64\).*on a Dask array the last"):
        exp2f.exp2f(x, dtype=np.float32).compute(scheduler="sync")
