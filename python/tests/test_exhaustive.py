# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""All 2^32 argument patterns through exp2f.exp2f against the committed
digest of the reference model (FNV-1a-64 per chunk of 2^20 consecutive
patterns, NaNs folded to 0x7FC00000; see model/digest.h).  The chunks are
shared among threads: the ufunc's loop and the digest both run without the
GIL."""

import os
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import numpy as np

import exp2f
from exp2f import _exp2f

DIGEST = Path(__file__).resolve().parents[2] / "tests" / "data" / "exp2f_model.digest"
CHUNK_BITS = 20
CHUNKS = 1 << (32 - CHUNK_BITS)


def committed_digest():
    chunks = {}
    for line in DIGEST.read_text().splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[0].isdigit():
            chunks[int(fields[0])] = int(fields[1], 16)
    assert sorted(chunks) == list(range(CHUNKS)), f"{DIGEST} is incomplete"
    return chunks


def mismatching_chunks(chunks, expected):
    base = np.arange(1 << CHUNK_BITS, dtype=np.uint32)
    x = np.empty_like(base)
    y = np.empty(base.size, dtype=np.float32)
    bad = []
    with np.errstate(all="ignore"):  # overflow and underflow are expected here
        for c in chunks:
            np.add(base, np.uint32(c << CHUNK_BITS), out=x)
            exp2f.exp2f(x.view(np.float32), out=y)
            if _exp2f._digest(y.view(np.uint32)) != expected[c]:
                bad.append(c)
    return bad


def test_every_pattern_matches_the_committed_digest():
    expected = committed_digest()
    workers = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
    with ThreadPoolExecutor(workers) as pool:
        parts = pool.map(mismatching_chunks, [range(w, CHUNKS, workers) for w in range(workers)],
                         [expected] * workers)
        bad = sorted(c for part in parts for c in part)
    assert not bad, f"{len(bad)} chunks differ, the first at pattern {bad[0] << CHUNK_BITS:#010x}"


def test_digest_helper_is_fnv1a_with_nans_folded():
    # FNV-1a-64 of the single word 0x7FC00000, which every NaN becomes.
    h = ((0xCBF29CE484222325 ^ 0x7FC00000) * 0x100000001B3) % 2**64
    for nan in (0x7FC00000, 0xFFC00001, 0x7F800001):
        assert _exp2f._digest(np.array([nan], dtype=np.uint32)) == h
    assert _exp2f._digest(np.array([0x7F800000], dtype=np.uint32)) != h
