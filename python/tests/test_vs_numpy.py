# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""Why the package exists: np.exp2's float32 results depend on the CPU that
NumPy runs on (the C library's exp2f on some, NumPy's own vector code on
others), exp2f.exp2f's do not.  The test asserts that the ufunc gives the
batch routine's bits on 200,003 uniform arguments in [-150, 128] and reports
how many of np.exp2's results differ on this machine; that count is not
asserted, as it is a property of NumPy and the CPU."""

import numpy as np

import exp2f
from exp2f import _exp2f
from conftest import REPORT


def test_ufunc_matches_the_library_and_np_exp2_is_counted():
    x = np.linspace(-150, 128, 200_003).astype(np.float32)
    library = np.empty_like(x)
    _exp2f._array(library, x)
    with np.errstate(all="ignore"):
        ours = exp2f.exp2f(x)
        numpy_result = np.exp2(x)
    assert np.array_equal(ours.view(np.uint32), library.view(np.uint32))
    differ = int(np.count_nonzero(ours.view(np.uint32) != numpy_result.view(np.uint32)))
    REPORT.append(f"np.exp2 (NumPy {np.__version__}) differs from exp2f.exp2f on {differ:,} of {x.size:,} "
                  "uniform arguments in [-150, 128]")
