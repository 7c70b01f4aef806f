# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""Floating-point errors reach np.errstate as those of exp2f itself:
overflow for finite x >= 128, underflow for results below the normal range
that are inexact (every x < -126 but -inf and the integers down to -149),
invalid for signalling NaNs, and nothing else, whatever flags the batch
routine raises on the way and whatever the array's layout."""

import numpy as np
import pytest

import exp2f

f = exp2f.exp2f


def p(bits):
    return np.array([bits], dtype=np.uint32).view(np.float32)[0]


CASES = [  # argument, errors NumPy reports
    (np.float32(0.5), set()),
    (p(0x42FFFFFF), set()),                  # largest argument below 128
    (np.float32(128), {"overflow"}),
    (np.float32(200), {"overflow"}),
    (p(0x7F7FFFFF), {"overflow"}),
    (np.float32(np.inf), set()),
    (np.float32(-np.inf), set()),
    (np.float32(np.nan), set()),
    (p(0x7F800001), {"invalid value"}),            # signalling NaN
    (p(0xFFA00000), {"invalid value"}),
    (np.float32(-126), set()),               # 2^-126, the smallest normal
    (p(0xC2FC0001), {"underflow"}),          # just below -126: inexact subnormal
    (np.float32(-130), set()),               # exact subnormal 2^-130
    (np.float32(-149), set()),               # exact 2^-149
    (np.float32(-140.5), {"underflow"}),
    (np.float32(-150), {"underflow"}),       # rounds to +0
    (p(0xFF7FFFFF), {"underflow"}),
]

LAYOUTS = {
    "scalar": lambda x: x,
    "contiguous": lambda x: np.full(5000, x, dtype=np.float32),
    "strided": lambda x: np.full(5000, x, dtype=np.float32)[::-3],
    "in a block of ordinary arguments": lambda x: np.concatenate([np.ones(3000, np.float32), [x], np.ones(5, np.float32)]),
}


def reported(x, **kwargs):
    seen = set()
    with np.errstate(all="call", call=lambda kind, flag: seen.add(kind)):
        f(x, **kwargs)
    return seen


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("x, errors", CASES, ids=[f"{float(x)!r}/{x.view(np.uint32):#x}" for x, _ in CASES])
def test_errors_are_those_of_exp2f(x, errors, layout):
    assert reported(LAYOUTS[layout](x)) == errors


def test_raise_like_np_exp2():
    with np.errstate(over="raise"):
        with pytest.raises(FloatingPointError, match="overflow encountered in exp2f"):
            f(np.float32(200))
        with pytest.raises(FloatingPointError, match="overflow encountered in exp2"):
            np.exp2(np.float32(200))


def test_an_early_buffer_keeps_its_error():
    # A float16 input is cast in buffers of 8192, one loop call per buffer:
    # the overflow of the first must survive the calls for the later ones.
    x = np.ones(5 * 8192, dtype=np.float16)
    x[0] = 200
    assert reported(x) == {"overflow"}
    x[0], x[-1] = 1, -140.5
    assert reported(x) == {"underflow"}


def test_ordinary_arguments_report_nothing():
    x = np.random.default_rng(3).uniform(-126, 128, 200_000).astype(np.float32)
    x = np.concatenate([x, np.float32([np.inf, -np.inf, np.nan, 0, -0.0, 1e-30])])
    assert reported(x) == set() and reported(x[::-2]) == set()


LATER = [  # an argument in a block after one that has raised underflow, and what it adds
    (np.float32(200), {"overflow"}),
    (p(0x7F7FFFFF), {"overflow"}),
    (p(0x7FA00000), {"invalid value"}),
    (p(0xFFA00000), {"invalid value"}),      # signalling NaN with the sign set
    (p(0xFFBFFFFF), {"invalid value"}),
    (np.float32(np.nan), set()),
    (p(0xFFC00000), set()),                  # quiet NaN with the sign set
    (np.float32(np.inf), set()),
    (np.float32(-np.inf), set()),
    (np.float32(127.99), set()),
    (p(0xFF7FFFFF), set()),
]

OUTPUTS = {  # where the results go: the loop scans before or after exp2f_array
    "new array": lambda x: f(x),
    "in place": lambda x: f(x, out=x),
    "strided output": lambda x: f(x, out=np.empty(2 * x.size, np.float32)[::2]),
    "strided in place": lambda x: (lambda s: f(s, out=s))(np.repeat(x, 2)[::2]),
}


@pytest.mark.parametrize("output", OUTPUTS)
@pytest.mark.parametrize("later, errors", LATER, ids=[f"{x.view(np.uint32):#x}" for x, _ in LATER])
def test_a_flag_found_early_leaves_the_others_to_find(later, errors, output):
    # Once a block has raised underflow, later blocks are scanned only for
    # the arguments that raise overflow or invalid.
    x = np.ones(3 * 2048 + 5, dtype=np.float32)
    x[7] = -140.5
    x[-3] = later
    seen = set()
    with np.errstate(all="call", call=lambda kind, flag: seen.add(kind)):
        OUTPUTS[output](x)
    assert seen == {"underflow"} | errors


OUTPUT_CASES = [  # scanning the results instead of the arguments would get each of these wrong
    (np.float32(200), {"overflow"}),         # result +inf
    (p(0x7FA00000), {"invalid value"}),      # result a quiet NaN
    (np.float32(-140.5), {"underflow"}),     # result subnormal
    (np.float32(7.5), set()),                # result 181, above 128
    (np.float32(-0.5), set()),
]


@pytest.mark.parametrize("output", OUTPUTS)
@pytest.mark.parametrize("x, errors", OUTPUT_CASES, ids=[f"{float(x)!r}" for x, _ in OUTPUT_CASES])
def test_errors_whatever_the_output(x, errors, output):
    seen = set()
    with np.errstate(all="call", call=lambda kind, flag: seen.add(kind)):
        OUTPUTS[output](np.concatenate([np.ones(2100, np.float32), [x], np.ones(9, np.float32)]))
    assert seen == errors
