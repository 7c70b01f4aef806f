# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""exp2f: the base-2 exponential in float32 with the exp2f library's bits.

    >>> import numpy as np, exp2f
    >>> exp2f.exp2f(np.float32(0.5))
    1.4142135

exp2f.exp2f is a numpy.ufunc with one loop, float32 -> float32.  Its results
are those of the library's exp2f for every argument, on every machine and in
every array layout; np.exp2's float32 results depend on the CPU NumPy runs on.
"""

from ._exp2f import __version__, exp2f

__all__ = ["exp2f", "__version__"]
