# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
"""exp2f.exp2f inside Numba's nopython code.

Numba runs init() through the package's ``numba_extensions`` entry point
before it compiles anything, so ``import exp2f`` alone never imports Numba.
init() teaches Numba the ufunc object exp2f.exp2f:

    exp2f.exp2f(x)          x a float32 scalar: the library's exp2f(x), float32
    exp2f.exp2f(a)          a an array of float32, any layout: a new array
    exp2f.exp2f(a, out)     the results written into out (same shape), out returned

Any other argument type, float64 among them, is a typing error at compile
time whose reason is one line naming float32, as the ufunc refuses float64.

The compiled code calls the library directly, with no Python object on the
path, so it runs without the GIL (nogil=True, prange).  The library's
symbols are bound inside the extension and exported to no one; the
extension publishes their addresses (_exp2f._addresses) and init() gives
them to LLVM under names of this package's own.  The compiled code calls
those names, not addresses, so a function compiled with cache=True is
linked anew in each process, wherever the extension is loaded there.  The
names are not 'exp2f': LLVM would take that for the C library's function,
fold calls with constant arguments and resolve it to libm.

Arrays go to exp2f_array as the ufunc's loop sends them: the whole array at
once where argument and result are contiguous in the same order and
aligned; otherwise in blocks gathered into a buffer and scattered back.  So
an array gets the ufunc's bits in every layout.  An output that overlaps
the argument other than as the very same view is computed from a copy of
the argument.  A scalar goes to exp2f, whose round-to-nearest results are
the same bits (include/exp2f.h).

Floating-point errors (overflow, underflow, invalid) are not reported:
Numba's compiled code has no np.errstate.
"""

import numpy as np
from llvmlite import binding as llvm
from llvmlite import ir
from numba import types
from numba.core import cgutils
from numba.core.errors import TypingError
from numba.core.typing.templates import infer, infer_global, make_overload_template
from numba.extending import intrinsic, overload, register_jitable

from . import _exp2f

# The names under which LLVM finds the extension's two functions.
EXP2F_SYMBOL = "exp2f_py_numba_exp2f"
EXP2F_ARRAY_SYMBOL = "exp2f_py_numba_exp2f_array"

# Elements per block of a gathered array (the ufunc's loop uses the same).
BLOCK = 2048

_initialized = False


def init():
    """Registers exp2f.exp2f with Numba (the numba_extensions entry point)."""
    global _initialized
    if _initialized:
        return
    llvm.add_symbol(EXP2F_SYMBOL, _exp2f._addresses["exp2f"])
    llvm.add_symbol(EXP2F_ARRAY_SYMBOL, _exp2f._addresses["exp2f_array"])
    # The ufunc is typed through a stand-in function.  Typed as itself, a
    # NumPy ufunc would have Numba fuse each array call into a loop of
    # scalar calls (its array-expression rewrite), never reaching
    # exp2f_array.
    template = make_overload_template(exp2f, _exp2f_overload, {"no_cpython_wrapper": True},
                                      strict=True, inline="never")
    infer(template)
    infer_global(_exp2f.exp2f, types.Function(template))
    _initialized = True


def exp2f(x, out=None):
    """exp2f.exp2f as Numba's compiled code sees it (see _exp2f_overload)."""
    raise NotImplementedError("compiled by Numba only")


def _refusal(what):
    return (f"exp2f.exp2f takes float32, a scalar or an array, not {what}; "
            "convert with np.float32(x) or a.astype(np.float32)")


@intrinsic
def _call_exp2f(typingctx, x):
    if x != types.float32:
        return None

    def codegen(context, builder, signature, args):
        fnty = ir.FunctionType(ir.FloatType(), [ir.FloatType()])
        fn = cgutils.get_or_insert_function(builder.module, fnty, EXP2F_SYMBOL)
        return builder.call(fn, args)

    return types.float32(types.float32), codegen


@intrinsic
def _call_exp2f_array(typingctx, y, x, n):
    """exp2f_array(y.data, x.data, n): y and x aligned float32 arrays whose
    first n elements in memory order are the ones to compute."""

    def codegen(context, builder, signature, args):
        yty, xty, _ = signature.args
        yarr = context.make_array(yty)(context, builder, args[0])
        xarr = context.make_array(xty)(context, builder, args[1])
        pointer = ir.FloatType().as_pointer()
        fnty = ir.FunctionType(ir.VoidType(), [pointer, pointer, context.get_value_type(types.uintp)])
        fn = cgutils.get_or_insert_function(builder.module, fnty, EXP2F_ARRAY_SYMBOL)
        builder.call(fn, [yarr.data, xarr.data, args[2]])
        return context.get_dummy_value()

    return types.void(y, x, types.intp), codegen


@intrinsic
def _address(typingctx, a):
    """The address of a's first element, as an intp."""

    def codegen(context, builder, signature, args):
        arr = context.make_array(signature.args[0])(context, builder, args[0])
        return builder.ptrtoint(arr.data, context.get_value_type(types.intp))

    return types.intp(a), codegen


@register_jitable
def _extent(a):
    """The bytes that a's elements occupy: [lo, hi)."""
    lo = _address(a)
    hi = lo
    for d in range(a.ndim):
        span = a.strides[d] * (a.shape[d] - 1)
        if span < 0:
            lo += span
        else:
            hi += span
    return lo, hi + 4


@register_jitable
def _needs_copy(y, x):
    """Whether writing y could change elements of x not yet read: the two
    share bytes without being the same view (the same view is safe, each
    result lands where its own argument was)."""
    ylo, yhi = _extent(y)
    xlo, xhi = _extent(x)
    if yhi <= xlo or xhi <= ylo:
        return False
    return not (_address(y) == _address(x) and y.strides == x.strides)


def _into(y, x):
    """y[...] = exp2f(x) elementwise, y and x of one shape, not overlapping
    unless as the same view (a stub that Numba compiles per layout)."""
    raise NotImplementedError("compiled by Numba only")


@overload(_into)
def _into_overload(y, x):
    # exp2f_array takes float pointers aligned as float is; an unaligned
    # array (one made from a buffer at an odd offset) is gathered instead.
    whole = y.aligned and x.aligned

    if x.ndim == 1:
        @register_jitable
        def gather(buffer, x, start, m):
            for k in range(m):
                buffer[k] = x[start + k]

        @register_jitable
        def scatter(y, buffer, start, m):
            for k in range(m):
                y[start + k] = buffer[k]
    else:
        @register_jitable
        def gather(buffer, x, start, m):
            flat = x.flat
            for k in range(m):
                buffer[k] = flat[start + k]

        @register_jitable
        def scatter(y, buffer, start, m):
            flat = y.flat
            for k in range(m):
                flat[start + k] = buffer[k]

    def impl(y, x):
        n = x.size
        if n == 0:
            return
        if whole and ((y.flags.c_contiguous and x.flags.c_contiguous)
                      or (y.flags.f_contiguous and x.flags.f_contiguous)):
            _call_exp2f_array(y, x, n)
            return
        size = min(n, BLOCK)
        xs = np.empty(size, np.float32)
        ys = np.empty(size, np.float32)
        for start in range(0, n, BLOCK):
            m = min(BLOCK, n - start)
            gather(xs, x, start, m)
            _call_exp2f_array(ys, xs, m)
            scatter(y, ys, start, m)

    return impl


def _absent(out):
    return out is None or isinstance(out, (types.NoneType, types.Omitted))


def _exp2f_overload(x, out=None):
    if isinstance(x, types.Array):
        if x.dtype != types.float32:
            raise TypingError(_refusal(f"an array of {x.dtype}"))
        if _absent(out):
            if x.ndim == 0:
                def impl(x, out=None):
                    y = np.empty((), np.float32)
                    _into(y, x)
                    return y[()]  # a scalar, as the ufunc gives for a 0-d array
            else:
                def impl(x, out=None):
                    # empty_like keeps a C or F layout, so that a contiguous
                    # argument of either order goes to exp2f_array whole.
                    y = np.empty_like(x)
                    _into(y, x)
                    return y
            return impl
        if not (isinstance(out, types.Array) and out.dtype == types.float32 and out.mutable):
            raise TypingError(f"exp2f.exp2f: out must be a writeable float32 array, not {out}")
        if out.ndim != x.ndim:
            raise TypingError(f"exp2f.exp2f: out has {out.ndim} dimensions, x has {x.ndim}")

        def impl(x, out=None):
            if out.shape != x.shape:
                raise ValueError("exp2f.exp2f: out must have the shape of x")
            if _needs_copy(out, x):
                _into(out, x.copy())
            else:
                _into(out, x)
            return out
        return impl
    if isinstance(x, (types.Number, types.Boolean)):
        if x != types.float32:
            raise TypingError(_refusal(x))
        if not _absent(out):
            raise TypingError("exp2f.exp2f: out= is for array arguments, x is a float32 scalar")
        return lambda x, out=None: _call_exp2f(x)
    raise TypingError(_refusal(x))
