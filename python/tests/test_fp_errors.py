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
