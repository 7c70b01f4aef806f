/*
 * exp2f_ufunc.c - exp2f.exp2f, a NumPy ufunc with one float32 -> float32
 * loop that gives the library's bits, and two private helpers for the tests
 * and the benchmark.
 *
 * The loop works in blocks of BLOCK elements.  A block whose arguments and
 * results are contiguous goes to exp2f_array as it is; any other block is
 * gathered into a buffer on the stack, passed to exp2f_array and scattered.
 * Every layout thus takes the same route through the library and gets the
 * batch routine's fixed round-to-nearest bits, whatever the floating-point
 * mode of the process (an extension built with -ffast-math may have turned
 * on flush-to-zero for all of it; exp2f_array computes in the default mode
 * regardless, exp2f would not).
 *
 * Floating-point errors.  NumPy clears the exception flags before it runs a
 * loop and turns the flags it finds afterwards into warnings or errors as
 * np.errstate says.  exp2f_array's flags are not part of its contract, so
 * the loop restores the flags it found on entry after its last call and
 * raises instead those that exp2f raises for the same arguments.  Apart
 * from inexact, which NumPy ignores, these come from few arguments, as the
 * routine's special cases produce them:
 *   finite x >= 128       overflow and inexact (the product 2^100 * 2^100)
 *   finite x <= -150      underflow and inexact (2^-100 * 2^-100)
 *   signalling NaN        invalid (x + x)
 *   -150 < x < -126       underflow if the subnormal result is inexact,
 *                         which exp2f itself is asked (x an integer gives
 *                         an exact power of two); once one such argument
 *                         has raised underflow, no more are asked
 * Every other argument gives a normal result, +inf or +0 (from +inf and
 * -inf, with no arithmetic) or a quiet NaN, with no flag but inexact.  All
 * of the arguments above have |x| >= 126 or are NaNs, which a branch-free
 * scan of each block looks for; it runs after exp2f_array, on arguments
 * still in the L1 cache, and is all that a block without them costs.  A
 * block with them is scanned once more, for the four ranges at once.  The
 * results go to a separate buffer when the output overlaps the input, so
 * that the arguments are still there for the scan.
 *
 * The loop needs no Python API, so NumPy runs it without the GIL.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <fenv.h>
#include <stdint.h>
#include <string.h>

#include "exp2f.h"

#if defined(FE_OVERFLOW) && defined(FE_UNDERFLOW) && defined(FE_INVALID)
#define EXP2F_PY_FLAGS 1
#else
#define EXP2F_PY_FLAGS 0 /* no exception flags to report */
#endif

/* 2 x 8 KiB of buffers, and a block's arguments and results stay in L1. */
enum { BLOCK = 2048 };

/* Whether the last run of the loop in any thread held the GIL (1), ran
 * without it (0), or none has run yet (-1). */
static int loop_held_gil = -1;

/* The arguments for which exp2f may raise overflow, underflow or invalid:
 * |x| >= 126 (pattern without sign >= 0x42FC0000), infinities and NaNs. */
static const uint32_t flagging_threshold = 0x42FC0000u;

static uint32_t bits_of(const float *x) {
    uint32_t u;
    memcpy(&u, x, sizeof u);
    return u;
}

/* Whether any of x[0..n-1] has a pattern without sign at least `threshold`
 * (at most 0x7FFFFFFF): with the flagging threshold, whether any is
 * flagging.  For a pattern a without sign,
 * a - threshold wraps to a value with bit 31 set exactly when a is below
 * the threshold (both are below 2^31), so the AND of all the differences
 * has bit 31 clear exactly when some argument is flagging.  No branches:
 * two independent accumulators of sixteen lanes each, so that the scan runs
 * at the speed of its loads rather than of one chain of ANDs.  On x86-64
 * GCC also makes AVX-512 and AVX2 copies, one of which the dynamic loader
 * picks for the processor. */
typedef uint32_t lanes __attribute__((vector_size(64)));
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define EXP2F_PY_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define EXP2F_PY_CLONES
#endif
EXP2F_PY_CLONES
static int any_at_least(const float *x, npy_intp n, uint32_t threshold) {
    lanes all_below0 = {0}, all_below1 = {0};
    all_below0 = ~all_below0;
    all_below1 = ~all_below1;
    npy_intp i = 0;
    for (; i + 32 <= n; i += 32) {
        lanes v0, v1;
        memcpy(&v0, x + i, sizeof v0);
        memcpy(&v1, x + i + 16, sizeof v1);
        all_below0 &= (v0 & 0x7FFFFFFFu) - threshold;
        all_below1 &= (v1 & 0x7FFFFFFFu) - threshold;
    }
    all_below0 &= all_below1;
    uint32_t all_below = 0xFFFFFFFFu;
    for (int k = 0; k < 16; ++k) all_below &= all_below0[k];
    for (; i < n; ++i) all_below &= (bits_of(x + i) & 0x7FFFFFFFu) - threshold;
    return (all_below >> 31) == 0;
}

#if EXP2F_PY_FLAGS
/* The least of (pattern - low), in wrapping 32-bit arithmetic, over
 * x[0..n-1], for four ranges of patterns at once: some pattern lies in
 * [low, low + length) exactly when that least difference is below length. */
enum { OVERFLOWING, UNDERFLOWING, NEAR, NAN_RANGE, RANGES };
static const uint32_t range_low[RANGES] = {
    0x43000000u, /* 128 <= x < +inf */
    0xC3160000u, /* -inf < x <= -150 */
    0xC2FC0001u, /* -150 < x < -126 */
    0x7F800001u, /* NaNs, sign cleared */
};
static const uint32_t range_length[RANGES] = {
    0x7F800000u - 0x43000000u,
    0xFF800000u - 0xC3160000u,
    0xC3160000u - 0xC2FC0001u,
    0x007FFFFFu,
};

EXP2F_PY_CLONES
static void least_offsets(const float *x, npy_intp n, uint32_t least[RANGES]) {
    uint32_t l0 = 0xFFFFFFFFu, l1 = 0xFFFFFFFFu, l2 = 0xFFFFFFFFu, l3 = 0xFFFFFFFFu;
    for (npy_intp i = 0; i < n; ++i) {
        const uint32_t u = bits_of(x + i);
        const uint32_t d0 = u - range_low[OVERFLOWING], d1 = u - range_low[UNDERFLOWING];
        const uint32_t d2 = u - range_low[NEAR], d3 = (u & 0x7FFFFFFFu) - range_low[NAN_RANGE];
        l0 = d0 < l0 ? d0 : l0;
        l1 = d1 < l1 ? d1 : l1;
        l2 = d2 < l2 ? d2 : l2;
        l3 = d3 < l3 ? d3 : l3;
    }
    least[OVERFLOWING] = l0;
    least[UNDERFLOWING] = l1;
    least[NEAR] = l2;
    least[NAN_RANGE] = l3;
}

/* `raised` with the flags that exp2f raises for x[0..n-1] added, per the
 * table above. */
static int flags_of_block(const float *x, npy_intp n, int raised) {
    uint32_t least[RANGES];
    least_offsets(x, n, least);
    if (least[OVERFLOWING] < range_length[OVERFLOWING]) raised |= FE_OVERFLOW | FE_INEXACT;
    if (least[UNDERFLOWING] < range_length[UNDERFLOWING]) raised |= FE_UNDERFLOW | FE_INEXACT;
    if (least[NAN_RANGE] < range_length[NAN_RANGE] && !(raised & FE_INVALID)) {
        for (npy_intp i = 0; i < n; ++i) {
            const uint32_t a = bits_of(x + i) & 0x7FFFFFFFu;
            if (a > 0x7F800000u && !(a & 0x00400000u)) { /* quiet bit clear */
                raised |= FE_INVALID;
                break;
            }
        }
    }
    const int near = least[NEAR] < range_length[NEAR];
    if (near && !(raised & FE_UNDERFLOW)) {
        feclearexcept(FE_UNDERFLOW);
        for (npy_intp i = 0; i < n; ++i) {
            const uint32_t u = bits_of(x + i);
            if (u > 0xC2FC0000u && u < 0xC3160000u) {
                volatile float result = exp2f(x[i]);
                (void)result;
                if (fetestexcept(FE_UNDERFLOW)) {
                    raised |= FE_UNDERFLOW | FE_INEXACT;
                    break;
                }
            }
        }
    }
    return raised;
}
#endif

static void exp2f_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) {
    const char *in = args[0];
    char *out = args[1];
    npy_intp n = dimensions[0];
    const npy_intp in_step = steps[0], out_step = steps[1];
    const npy_intp size = (npy_intp)sizeof(float);
    float x_buffer[BLOCK], y_buffer[BLOCK];
    (void)data;

    __atomic_store_n(&loop_held_gil, PyGILState_Check(), __ATOMIC_RELAXED);
#if EXP2F_PY_FLAGS
    fexcept_t entry_flags;
    int raised = 0;
    fegetexceptflag(&entry_flags, FE_ALL_EXCEPT);
#endif
    while (n > 0) {
        const npy_intp m = n < BLOCK ? n : BLOCK;
        const float *x = x_buffer;
        float *y = y_buffer;
        if (in_step == size) {
            x = (const float *)(const void *)in;
        } else {
            for (npy_intp i = 0; i < m; ++i) memcpy(x_buffer + i, in + i * in_step, sizeof(float));
        }
        /* NumPy passes an output that is the input or does not overlap it. */
        if (out_step == size && (x == x_buffer || out >= in + m * size || in >= out + m * size))
            y = (float *)(void *)out;
        exp2f_array(y, x, (size_t)m);
#if EXP2F_PY_FLAGS
        if (any_at_least(x, m, flagging_threshold)) raised = flags_of_block(x, m, raised);
#endif
        if (y == y_buffer) {
            if (out_step == size) {
                memcpy(out, y_buffer, (size_t)m * sizeof(float));
            } else {
                for (npy_intp i = 0; i < m; ++i) memcpy(out + i * out_step, y_buffer + i, sizeof(float));
            }
        }
        in += m * in_step;
        out += m * out_step;
        n -= m;
    }
#if EXP2F_PY_FLAGS
    fesetexceptflag(&entry_flags, FE_ALL_EXCEPT);
    if (raised) feraiseexcept(raised);
#endif
}

static PyUFuncGenericFunction loops[] = {exp2f_loop};
static void *loop_data[] = {NULL};
static const char loop_types[] = {NPY_FLOAT, NPY_FLOAT};

/* _digest(patterns): the FNV-1a-64 digest of a run of result patterns, each
 * NaN folded to 0x7FC00000, as in the repository's committed digest. */
static PyObject *py_digest(PyObject *self, PyObject *arg) {
    (void)self;
    PyArrayObject *a = (PyArrayObject *)PyArray_FROM_OTF(arg, NPY_UINT32, NPY_ARRAY_IN_ARRAY);
    if (!a) return NULL;
    const uint32_t *p = (const uint32_t *)PyArray_DATA(a);
    const npy_intp n = PyArray_SIZE(a);
    uint64_t h = 0xCBF29CE484222325ull;
    Py_BEGIN_ALLOW_THREADS
    for (npy_intp i = 0; i < n; ++i) {
        const uint32_t w = (p[i] & 0x7FFFFFFFu) > 0x7F800000u ? 0x7FC00000u : p[i];
        h = (h ^ w) * 0x100000001B3ull;
    }
    Py_END_ALLOW_THREADS
    Py_DECREF(a);
    return PyLong_FromUnsignedLongLong(h);
}

/* _array(out, x): exp2f_array(out, x, x.size) on C-contiguous native float32
 * arrays of one size, without the GIL: the batch routine's own time, for
 * the benchmark. */
static PyObject *py_array(PyObject *self, PyObject *args) {
    (void)self;
    PyArrayObject *out, *x;
    if (!PyArg_ParseTuple(args, "O!O!:_array", &PyArray_Type, &out, &PyArray_Type, &x)) return NULL;
    if (PyArray_TYPE(out) != NPY_FLOAT || PyArray_TYPE(x) != NPY_FLOAT || !PyArray_ISCARRAY(out) ||
        !PyArray_ISCARRAY_RO(x)) {
        PyErr_SetString(PyExc_TypeError, "_array: out and x must be C-contiguous native float32 arrays, out writeable");
        return NULL;
    }
    const npy_intp n = PyArray_SIZE(x);
    if (PyArray_SIZE(out) != n) {
        PyErr_SetString(PyExc_ValueError, "_array: out and x differ in size");
        return NULL;
    }
    float *y = (float *)PyArray_DATA(out);
    const float *xs = (const float *)PyArray_DATA(x);
    if (y != xs && y < xs + n && xs < y + n) {
        PyErr_SetString(PyExc_ValueError, "_array: out overlaps x without being x");
        return NULL;
    }
    Py_BEGIN_ALLOW_THREADS
    exp2f_array(y, xs, (size_t)n);
    Py_END_ALLOW_THREADS
    Py_RETURN_NONE;
}

/* _loop_held_gil(): whether the latest run of the ufunc's loop held the
 * GIL (None before the first run). */
static PyObject *py_loop_held_gil(PyObject *self, PyObject *unused) {
    (void)self;
    (void)unused;
    const int held = __atomic_load_n(&loop_held_gil, __ATOMIC_RELAXED);
    if (held < 0) Py_RETURN_NONE;
    return PyBool_FromLong(held);
}

static PyMethodDef methods[] = {
    {"_digest", py_digest, METH_O, "FNV-1a-64 digest of uint32 result patterns, NaNs folded to 0x7FC00000."},
    {"_array", py_array, METH_VARARGS, "_array(out, x): exp2f_array on contiguous float32 arrays."},
    {"_loop_held_gil", py_loop_held_gil, METH_NOARGS, "Whether the ufunc's latest loop ran with the GIL."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {
    PyModuleDef_HEAD_INIT, "exp2f._exp2f", "The exp2f ufunc and its private helpers.", -1, methods,
    NULL, NULL, NULL, NULL,
};

static const char exp2f_doc[] =
    "2**x in float32 with the exp2f library's fixed bits, the same on every\n"
    "machine.  One loop, float32 -> float32: inputs that cast safely to\n"
    "float32 (bool, int8, int16, uint8, uint16, float16) are converted;\n"
    "float64 (and, with NumPy 1.x, a Python float or int) needs\n"
    "dtype=np.float32.  Overflow (x >= 128), underflow (x < -126, inexact)\n"
    "and invalid (signalling NaN) are reported through np.errstate as for\n"
    "np.exp2.\n"
    "\n"
    ">>> exp2f.exp2f(np.float32(0.5))\n"
    "1.4142135";

PyMODINIT_FUNC PyInit__exp2f(void) {
    import_array();
    import_umath();
    PyObject *m = PyModule_Create(&module);
    if (!m) return NULL;
    PyObject *ufunc = PyUFunc_FromFuncAndData(loops, loop_data, (char *)loop_types, 1, 1, 1, PyUFunc_None,
                                              "exp2f", exp2f_doc, 0);
    if (!ufunc || PyModule_AddObject(m, "exp2f", ufunc) < 0) {
        Py_XDECREF(ufunc);
        Py_DECREF(m);
        return NULL;
    }
    if (PyModule_AddStringConstant(m, "__version__", EXP2F_PY_VERSION) < 0) {
        Py_DECREF(m);
        return NULL;
    }
    /* _addresses: where exp2f and exp2f_array are in this process, for code
     * compiled at run time (exp2f._numba).  The symbols are bound inside
     * the extension and exported to no one, so the addresses are the only
     * way to reach these definitions rather than the C library's exp2f. */
    PyObject *addresses = Py_BuildValue("{s:N,s:N}", "exp2f", PyLong_FromVoidPtr((void *)exp2f), "exp2f_array",
                                        PyLong_FromVoidPtr((void *)exp2f_array));
    if (!addresses || PyModule_AddObject(m, "_addresses", addresses) < 0) {
        Py_XDECREF(addresses);
        Py_DECREF(m);
        return NULL;
    }
    return m;
}
