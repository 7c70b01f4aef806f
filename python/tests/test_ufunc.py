# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""exp2f.exp2f as a ufunc: every array layout, scalar and dtype that NumPy
users pass gives the bits of the contiguous float32 call (which the
exhaustive test checks against the reference), and the casts NumPy refuses
are refused."""

import ctypes
import ctypes.util
import platform

import numpy as np
import pytest

import exp2f

f = exp2f.exp2f


def bits(a):
    return np.ascontiguousarray(a, dtype=np.float32).view(np.uint32)


def test_is_a_ufunc_with_one_float32_loop():
    assert isinstance(f, np.ufunc)
    assert (f.nin, f.nout, f.types) == (1, 1, ["f->f"])


def test_known_values():
    x = np.array([0.5, 0, 1, -1, 10, -149, np.inf, -np.inf], dtype=np.float32)
    assert bits(f(x)).tolist() == [0x3FB504F3, 0x3F800000, 0x40000000, 0x3F000000, 0x44800000, 0x00000001,
                                   0x7F800000, 0x00000000]


LAYOUTS = {
    "reversed": lambda x: x[::-1],
    "stride 3": lambda x: x[::3],
    "stride -2": lambda x: x[::-2],
    "2-D C order": lambda x: x[: x.size // 4 * 4].reshape(4, -1),
    "2-D Fortran order": lambda x: np.asfortranarray(x[: x.size // 4 * 4].reshape(4, -1)),
    "transposed": lambda x: x[: x.size // 4 * 4].reshape(4, -1).T,
    "big-endian": lambda x: x.astype(">f4"),
    "unaligned": lambda x: np.frombuffer(b"\0" + x.tobytes(), dtype=np.float32, offset=1),
    "0-d": lambda x: np.array(x[7]),
    "empty": lambda x: x[:0],
}


@pytest.mark.parametrize("layout", LAYOUTS)
def test_layouts_give_the_contiguous_bits(sample, layout):
    with np.errstate(all="ignore"):
        expected = f(sample)
        x = LAYOUTS[layout](sample)
        y = f(x)
    assert y.dtype == np.float32 and y.shape == x.shape
    assert np.array_equal(bits(y), bits(LAYOUTS[layout](expected).astype(np.float32)))


@pytest.mark.parametrize("step", [1, 2, -1])
def test_out_may_alias_the_input(sample, step):
    with np.errstate(all="ignore"):
        expected = f(sample)[::step]
        y = sample.copy()[::step]
        assert f(y, out=y) is y
    assert np.array_equal(bits(y), bits(expected))


def test_out_strided_broadcast_and_wider(sample):
    with np.errstate(all="ignore"):
        expected = f(sample)
        strided = np.full(2 * sample.size, 7, dtype=np.float32)
        f(sample, out=strided[::2])
        broadcast = np.empty((3, sample.size), dtype=np.float32)
        f(sample, out=broadcast)
        wide = f(sample, out=np.empty(sample.size, dtype=np.float64))
    assert np.array_equal(bits(strided[::2]), bits(expected)) and np.all(strided[1::2] == 7)
    assert all(np.array_equal(bits(row), bits(expected)) for row in broadcast)
    np.testing.assert_array_equal(wide, expected.astype(np.float64))


def test_where_leaves_masked_elements_alone(sample):
    mask = np.arange(sample.size) % 3 == 0
    out = np.full(sample.size, 7, dtype=np.float32)
    with np.errstate(all="ignore"):
        expected = f(sample)
        f(sample, out=out, where=mask)
    assert np.array_equal(bits(out[mask]), bits(expected[mask])) and np.all(out[~mask] == 7)


@pytest.mark.parametrize("dtype", [np.bool_, np.int8, np.int16, np.uint8, np.uint16, np.float16])
def test_safe_casts_to_float32_are_accepted(dtype):
    x = np.array([0, 1, 2, 5, 7], dtype=np.float32).astype(dtype)
    y = f(x)
    assert y.dtype == np.float32
    assert np.array_equal(bits(y), bits(f(x.astype(np.float32))))


def test_scalars():
    for scalar in (np.float32(0.5), np.float16(0.5)):
        assert isinstance(f(scalar), np.float32) and bits(f(scalar)) == 0x3FB504F3
    assert f(True) == 2 and f(np.uint8(3)) == 8
    # A Python float is a float64 to NumPy 1.x: it needs the cast asked for.
    assert bits(f(0.5, dtype=np.float32)) == 0x3FB504F3


# The refusal names the argument's type, float32 and the conversions.
REFUSAL = r"not supported for the input types \({}\): it takes float32 .*convert with np\.float32\(x\), " \
          r"dtype=np\.float32 or x\.astype\(np\.float32\)"


@pytest.mark.parametrize("dtype", [np.float64, np.int32, np.int64, np.uint32, np.complex64, np.longdouble])
def test_unsafe_casts_are_refused_with_the_fix(dtype):
    with pytest.raises(TypeError, match=REFUSAL.format(np.dtype(dtype).name)):
        f(np.ones(3, dtype=dtype))


def test_python_floats_and_float64_scalars_are_refused_with_the_fix():
    # NumPy 2 takes a Python float as weakly typed, so 0.5 finds the loop.
    python_float = [0.5] if np.lib.NumpyVersion(np.__version__) < "2.0.0" else []
    for x in python_float + [np.float64(0.5), np.array(0.5), np.ones((2, 2)).T, np.ones(3, dtype=">f8")]:
        with pytest.raises(TypeError, match=REFUSAL.format("float64")):
            f(x)


def test_float64_converts_when_asked():
    x = np.array([0.1, 0.5, -130.2, 300.0])
    with np.errstate(over="ignore"):
        expected = f(x.astype(np.float32))
        for kwargs in ({"dtype": np.float32}, {"signature": "f->f"}):
            assert np.array_equal(bits(f(x, **kwargs)), bits(expected)), kwargs
    with pytest.raises(TypeError, match="with casting rule 'safe'"):
        f(x, dtype=np.float32, casting="safe")
    # NumPy caches the loop it found for each input type: a cast asked for
    # once is not taken for float64 afterwards, nor is a safe cast's loop.
    f(np.ones(3, dtype=np.int16))
    with pytest.raises(TypeError, match=REFUSAL.format("float64")):
        f(x)


def test_outputs_that_cannot_hold_the_result_are_refused():
    x = np.ones(3, dtype=np.float32)
    with pytest.raises(TypeError, match="output from dtype\\('float32'\\) to dtype\\('int32'\\)"):
        f(x, out=np.empty(3, dtype=np.int32))
    with pytest.raises(TypeError, match="output from dtype\\('float32'\\) to dtype\\('float16'\\)"):
        f(x, out=np.empty(3, dtype=np.float16), casting="safe")
    with pytest.raises(ValueError):
        f(x, out=np.empty(4, dtype=np.float32))


@pytest.mark.skipif(platform.machine() != "x86_64" or platform.libc_ver()[0] != "glibc",
                    reason="glibc's x86-64 fenv_t")
@pytest.mark.parametrize("mode", ["flush-to-zero", "upward rounding"])
def test_every_layout_keeps_the_bits_in_another_fp_mode(sample, mode):
    # Another extension may leave such a mode set for the whole process;
    # every layout goes through exp2f_array, which computes in the default
    # mode whatever the caller's.  glibc's x86-64 fenv_t is 32 bytes with
    # MXCSR in its last word: FTZ is bit 15, DAZ bit 6.
    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    saved, changed = (ctypes.c_uint32 * 8)(), (ctypes.c_uint32 * 8)()
    tiny = np.array([2.0**-149], dtype=np.float32)
    with np.errstate(all="ignore"):
        expected = bits(f(sample))
        assert libm.fegetenv(saved) == 0 and libm.fegetenv(changed) == 0
        try:
            if mode == "flush-to-zero":
                changed[7] |= 0x8040
                assert libm.fesetenv(changed) == 0 and (tiny * np.float32(1))[0] == 0
            else:
                assert libm.fesetround(0x800) == 0  # FE_UPWARD
            results = [bits(f(sample)), bits(f(sample[::-1])[::-1]), bits(f(np.repeat(sample, 2)[::2]))]
        finally:
            libm.fesetenv(saved)
    for result in results:
        assert np.array_equal(result, expected)
