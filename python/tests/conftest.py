# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""Shared fixtures: the sample of arguments the layout tests use, and the
summary line with np.exp2's difference count."""

import numpy as np
import pytest

REPORT = []


def pytest_terminal_summary(terminalreporter):
    for line in REPORT:
        terminalreporter.write_line(line)


def patterns(*bits):
    return np.array(bits, dtype=np.uint32).view(np.float32)


@pytest.fixture(scope="session")
def sample():
    """Arguments of every kind: both zeros, subnormals, the edges of the
    main path, of overflow and of underflow, infinities, quiet and
    signalling NaNs of both signs, and a spread over the whole range."""
    edges = patterns(
        0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x33000000, 0xB3000000, 0x33000001,
        0x3F000000, 0x42FBFFFF, 0x42FC0000, 0x42FFFFFF, 0x43000000, 0x7F7FFFFF,
        0xC2FC0000, 0xC2FC0001, 0xC3150000, 0xC315FFFF, 0xC3160000, 0xC3160001, 0xFF7FFFFF,
        0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000, 0x7F800001, 0xFFA00000)
    rng = np.random.default_rng(2)
    spread = rng.integers(0, 2**32, size=5000, dtype=np.uint32).view(np.float32)
    usual = rng.uniform(-160, 140, size=5000).astype(np.float32)
    return np.concatenate([edges, spread, usual])
