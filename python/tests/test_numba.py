# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""exp2f.exp2f in Numba's nopython code: the ufunc's bits for scalars and
arrays of every layout, out= with every kind of overlap, the refusals at
compile time, the direct calls in the compiled code, threads, vectorize,
cache=True across processes, and the entry point that loads it lazily.

Nothing here imports exp2f._numba: Numba must find it through the
numba_extensions entry point, as it does for a user."""

import os
import re
import subprocess
import sys
import textwrap
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

numba = pytest.importorskip("numba", reason="Numba is not installed (Debian: python3-numba)")
from numba.core.errors import TypingError  # noqa: E402

import exp2f  # noqa: E402

EXP2F_SYMBOL = "exp2f_py_numba_exp2f"
EXP2F_ARRAY_SYMBOL = "exp2f_py_numba_exp2f_array"


@numba.njit
def call(x):
    return exp2f.exp2f(x)


@numba.njit
def call_out(x, out):
    return exp2f.exp2f(x, out)


@numba.njit
def call_out_keyword(x, out):
    return exp2f.exp2f(x, out=out)


@numba.njit
def each(x):
    """One scalar call per element."""
    y = np.empty_like(x)
    for i in range(x.size):
        y[i] = exp2f.exp2f(x[i])
    return y


def bits(a):
    return np.asarray(a, dtype=np.float32).view(np.uint32)


def expected(x):
    with np.errstate(all="ignore"):
        return bits(exp2f.exp2f(x))


def unaligned(x):
    raw = np.frombuffer(b"\0" + x.tobytes(), dtype=np.uint8)
    a = raw[1:].view(np.float32)
    assert not a.flags.aligned
    return a


LAYOUTS = {
    "contiguous": lambda s: s,
    "stride 2": lambda s: s[::2],
    "negative stride": lambda s: s[::-3],
    "2-d C": lambda s: s[:10000].reshape(100, 100),
    "2-d Fortran": lambda s: np.asfortranarray(s[:10000].reshape(100, 100)),
    "2-d sliced": lambda s: s[:10000].reshape(100, 100)[::3, 1::2],
    "3-d transposed": lambda s: s[:9240].reshape(20, 21, 22).transpose(2, 0, 1),
    "read-only": lambda s: np.lib.stride_tricks.as_strided(s, writeable=False),
    "unaligned": unaligned,
    "empty": lambda s: s[:0],
    "one element": lambda s: s[26:27],
}


@pytest.mark.parametrize("layout", LAYOUTS)
def test_arrays_get_the_ufuncs_bits_in_every_layout(sample, layout):
    x = LAYOUTS[layout](sample)
    y = call(x)
    assert y.dtype == np.float32 and y.shape == x.shape
    assert np.array_equal(bits(y), expected(x))


def test_scalars_get_the_ufuncs_bits(sample):
    # Every sample argument through the scalar call, inside one loop.
    assert np.array_equal(bits(each(sample)), expected(sample))
    # At the Python boundary Numba returns a float32 result as a Python
    # float, which holds it exactly.
    half = call(np.float32(0.5))
    assert np.float32(half).view(np.uint32) == 0x3FB504F3 and half == exp2f.exp2f(np.float32(0.5))


def test_a_0d_array_gives_a_scalar_as_the_ufunc_does():
    x = np.array(-149.5, dtype=np.float32)
    assert isinstance(call(x), float) and np.float32(call(x)).view(np.uint32) == 1


@pytest.mark.parametrize("case", ["distinct", "strided", "in place", "reversed in place",
                                  "out one ahead", "out one behind"])
def test_out_gets_the_bits_of_the_arguments_as_they_were(sample, case):
    x0 = sample[:6000].copy()
    buf = np.concatenate([x0, x0])
    x, out = {
        "distinct": (x0.copy(), np.empty_like(x0)),
        "strided": (x0.copy(), np.empty(2 * x0.size, np.float32)[::-2]),
        "in place": (buf[:6000], buf[:6000]),
        "reversed in place": (buf[:6000], buf[:6000][::-1]),
        "out one ahead": (buf[1:6001], buf[:6000]),
        "out one behind": (buf[:6000], buf[1:6001]),
    }[case]
    for f in (call_out, call_out_keyword):
        np.copyto(x, x0)
        result = f(x, out)
        assert result is out
        assert np.array_equal(bits(out), expected(x0))


def refusal(f, *args):
    with pytest.raises(TypingError) as info:
        f(*args)
    return re.sub(r"\x1b\[[0-9;]*m", "", str(info.value))


@pytest.mark.parametrize("args, reason", [
    ((0.5,), "exp2f.exp2f takes float32, a scalar or an array, not float64;"),
    ((np.zeros(3),), "exp2f.exp2f takes float32, a scalar or an array, not an array of float64;"),
    ((np.zeros(3, np.int32),), "exp2f.exp2f takes float32, a scalar or an array, not an array of int32;"),
    ((np.int16(1),), "exp2f.exp2f takes float32, a scalar or an array, not int16;"),
    (("1",), "exp2f.exp2f takes float32, a scalar or an array, not unicode_type;"),
])
def test_other_argument_types_are_refused_in_one_line_at_compile_time(args, reason):
    message = refusal(numba.njit(lambda x: exp2f.exp2f(x)), *args)
    line = next(line for line in message.splitlines() if "exp2f.exp2f takes" in line)
    assert line.strip().startswith("TypingError: " + reason)


@pytest.mark.parametrize("out, reason", [
    (np.zeros(3), "out must be a writeable float32 array, not array(float64, 1d, C)"),
    (np.zeros(3, np.float32).reshape(1, 3), "out has 2 dimensions, x has 1"),
    (np.lib.stride_tricks.as_strided(np.zeros(3, np.float32), writeable=False), "out must be a writeable"),
])
def test_bad_outputs_are_refused(out, reason):
    assert "exp2f.exp2f: " + reason in refusal(numba.njit(lambda x, o: exp2f.exp2f(x, o)),
                                               np.zeros(3, np.float32), out)


def test_out_of_another_shape_is_a_value_error():
    with pytest.raises(ValueError, match="^exp2f.exp2f: out must have the shape of x$"):
        call_out(np.zeros(3, np.float32), np.zeros(4, np.float32))


def called(f, signature):
    """The functions that f's compiled code calls, outside the wrappers
    that convert Python arguments."""
    calls = set()
    for name, body in re.findall(r"^define [^\n]*?@\"?([\w.$]+)\"?\((.*?)^}", f.inspect_llvm(signature),
                                 re.M | re.S):
        if not name.startswith(("_ZN7cpython", "cfunc.")):
            calls |= set(re.findall(r"call \w+ @\"?([\w.]+)\"?\(", body))
    return calls


def test_the_compiled_code_calls_the_library_directly():
    f = numba.njit(lambda x: exp2f.exp2f(x))
    x = np.zeros(3, np.float32)
    f(np.float32(0)), f(x), f(x[::2])
    scalar, contiguous, strided = (called(f, s) for s in f.signatures)
    # The array is not split into scalar calls (as Numba does with the
    # ufuncs it knows), and the scalar is not a Python call.
    assert EXP2F_SYMBOL in scalar and not any(name.startswith("Py") for name in scalar)
    assert EXP2F_ARRAY_SYMBOL in contiguous and EXP2F_SYMBOL not in contiguous
    assert EXP2F_ARRAY_SYMBOL in strided and EXP2F_SYMBOL not in strided


def test_threads_without_the_gil_and_prange(sample):
    x = np.tile(sample, 40)
    want = expected(x)

    @numba.njit(parallel=True)
    def prange_scalars(x):
        y = np.empty_like(x)
        for i in numba.prange(x.size):
            y[i] = exp2f.exp2f(x[i])
        return y

    @numba.njit(parallel=True)
    def prange_blocks(x, out):
        for b in numba.prange(40):
            exp2f.exp2f(x[b::40], out[b::40])
        return out

    assert np.array_equal(bits(prange_scalars(x)), want)
    assert np.array_equal(bits(prange_blocks(x, np.empty_like(x))), want)

    released = numba.njit(nogil=True)(lambda x: exp2f.exp2f(x)[::-1])
    with ThreadPoolExecutor(4) as pool:
        results = list(pool.map(released, [x[::-1]] * 4))
    assert all(np.array_equal(bits(r), want) for r in results)


@pytest.mark.parametrize("target", ["cpu", "parallel"])
def test_inside_vectorize(sample, target):
    ufunc = numba.vectorize(["float32(float32)"], target=target)(lambda x: exp2f.exp2f(x))
    with np.errstate(all="ignore"):
        assert np.array_equal(bits(ufunc(sample)), expected(sample))


def run(code, **env):
    run = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                         env={**os.environ, **env}, timeout=300)
    assert run.returncode == 0, run.stderr
    return run.stdout


def test_a_cached_function_calls_the_library_where_each_process_loaded_it(tmp_path):
    # The compiled code names the library's functions rather than holding
    # their addresses: a cached function is linked again in a new process,
    # whose extension may sit elsewhere in memory.
    (tmp_path / "cached.py").write_text(textwrap.dedent("""
        import numba, numpy as np, exp2f

        @numba.njit(cache=True)
        def f(x):
            return exp2f.exp2f(x), exp2f.exp2f(x[0])
        """))
    code = """
        import numpy as np, cached
        y, s = cached.f(np.float32([0.5, -149.5]))
        print(sum(cached.f.stats.cache_hits.values()), *y.view(np.uint32), np.float32(s).view(np.uint32))
        """
    env = {"PYTHONPATH": str(tmp_path), "NUMBA_CACHE_DIR": str(tmp_path / "cache")}
    assert run(code, **env).split() == ["0", "1068827891", "1", "1068827891"]
    assert run(code, **env).split() == ["1", "1068827891", "1", "1068827891"]


def test_exp2f_never_imports_numba_and_works_without_it():
    out = run("""
        import sys
        class NoNumba:
            def find_spec(self, name, path=None, target=None):
                if name.partition(".")[0] in ("numba", "llvmlite"):
                    raise ImportError("no " + name)
        sys.meta_path.insert(0, NoNumba())
        import numpy as np, exp2f
        print(exp2f.exp2f(np.float32(0.5)).view(np.uint32), sorted(m for m in sys.modules if "numba" in m))
        """)
    assert out.split() == ["1068827891", "[]"]


def test_numba_finds_the_extension_through_its_entry_point():
    from importlib.metadata import entry_points
    (point,) = [p for p in entry_points(group="numba_extensions") if p.value.startswith("exp2f")]
    assert (point.name, point.value) == ("init", "exp2f._numba:init")
    # A fresh process that imports numba and exp2f and compiles, as a user does.
    out = run("""
        import numpy as np, numba, exp2f
        f = numba.njit(lambda a: exp2f.exp2f(a))
        x = np.linspace(-150, 128, 200003, dtype=np.float32)
        with np.errstate(all="ignore"):
            print(np.array_equal(f(x).view(np.uint32), exp2f.exp2f(x).view(np.uint32))
                  and f(np.float32(0.5)) == exp2f.exp2f(np.float32(0.5)))
        """)
    assert out.strip() == "True"
