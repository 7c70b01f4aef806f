/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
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
 * np.errstate says.  exp2f_array's flags are not part of its contract (its
 * vector variants compute every lane alike and only then put in the
 * special results, so a large |x| may raise any flag, or none), so the
 * loop restores the flags it found on entry after its last call and raises
 * instead those that exp2f raises for the same arguments.  Apart from inexact, which NumPy ignores, these come
 * from few arguments, as the routine's special cases produce them:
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
 * that the call has just brought into L1, and is all that a block without
 * them costs.  A block with them is scanned once more, for the four ranges
 * at once.  A flag found once is not looked for again in the blocks that
 * follow: after underflow only the arguments >= 128 and the NaNs matter,
 * and after all three flags no scan runs.  When the output is the input
 * (in place, or a strided block computed in its buffer), the block is
 * scanned before the call, while it still holds the arguments.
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

/* An 8 KiB buffer: a block's arguments and results stay in L1. */
enum { BLOCK = 2048 };

/* A strided block is computed in parts of PART elements, and before each
 * part the loop asks for the cache lines of the same part of the next
 * block, so that their loads from memory overlap the arithmetic instead
 * of stalling the next gather and scatter. */
enum { PART = 256 };

/* Whether the last run of the loop in any thread held the GIL (1), ran
 * without it (0), or none has run yet (-1). */
static int loop_held_gil = -1;

static uint32_t bits_of(const float* x) {
    uint32_t u;
    memcpy(&u, x, sizeof u);
    return u;
}

/* The scans below are plain loops over 32-bit patterns that GCC and Clang
 * vectorise at -O3 with one vector accumulator and no other state, so that
 * nothing is spilled.  On x86-64 with GCC an AVX2 copy is also built, and
 * the dynamic loader picks it where the processor has AVX2. */
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define EXP2F_PY_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define EXP2F_PY_CLONES
#endif

#if EXP2F_PY_FLAGS
/* Whether some x[i] has |x| >= 126 or is an infinity or a NaN, that is a
 * pattern a without sign at least 0x42FC0000: every argument for which
 * exp2f may raise overflow, underflow or invalid.  For a < 2^31,
 * a + (2^31 - 0x42FC0000) stays below 2^32 and has bit 31 set exactly when
 * a >= 0x42FC0000.  It runs on every block: unrolled four times, its
 * loop spends its time on the loads rather than on the loop's counting. */
EXP2F_PY_CLONES
static int any_flagging(const float* x, npy_intp n) {
    uint32_t any = 0;
#pragma GCC unroll 4
    for (npy_intp i = 0; i < n; ++i) any |= (bits_of(x + i) & 0x7FFFFFFFu) + (0x80000000u - 0x42FC0000u);
    return (int)(any >> 31);
}

/* Whether some x[i] is 128 or more, +inf, or a NaN of either sign: the
 * arguments that may raise overflow or invalid, for a loop that has
 * already found underflow (negative arguments below -126 then need no
 * look).  As signed integers the patterns of x >= 128, +inf and the
 * positive NaNs are those above 0x42FFFFFF; with the sign bit flipped the
 * negative NaNs are those above 0x7F800000 and no other pattern is. */
EXP2F_PY_CLONES
static int any_overflowing_or_nan(const float* x, npy_intp n) {
    uint32_t any = 0;
    for (npy_intp i = 0; i < n; ++i) {
        const uint32_t u = bits_of(x + i);
        any |= (uint32_t)((int32_t)u > 0x42FFFFFF) | (uint32_t)((int32_t)(u ^ 0x80000000u) > 0x7F800000);
    }
    return any != 0;
}

/* The least of (pattern - low), in wrapping 32-bit arithmetic, over
 * x[0..n-1], for four ranges of patterns at once: some pattern lies in
 * [low, low + length) exactly when that least difference is below length. */
enum { OVERFLOWING, UNDERFLOWING, NEAR, SIGNALLING, RANGES };
static const uint32_t range_low[RANGES] = {
    0x43000000u, /* 128 <= x < +inf */
    0xC3160000u, /* -inf < x <= -150 */
    0xC2FC0001u, /* -150 < x < -126 */
    0x7F800001u, /* signalling NaNs, sign cleared */
};
static const uint32_t range_length[RANGES] = {
    0x7F800000u - 0x43000000u,
    0xFF800000u - 0xC3160000u,
    0xC3160000u - 0xC2FC0001u,
    0x7FC00000u - 0x7F800001u,
};

EXP2F_PY_CLONES
static void least_offsets(const float* x, npy_intp n, uint32_t least[RANGES]) {
    uint32_t l0 = 0xFFFFFFFFu, l1 = 0xFFFFFFFFu, l2 = 0xFFFFFFFFu, l3 = 0xFFFFFFFFu;
    for (npy_intp i = 0; i < n; ++i) {
        const uint32_t u = bits_of(x + i);
        const uint32_t d0 = u - range_low[OVERFLOWING], d1 = u - range_low[UNDERFLOWING];
        const uint32_t d2 = u - range_low[NEAR], d3 = (u & 0x7FFFFFFFu) - range_low[SIGNALLING];
        l0 = d0 < l0 ? d0 : l0;
        l1 = d1 < l1 ? d1 : l1;
        l2 = d2 < l2 ? d2 : l2;
        l3 = d3 < l3 ? d3 : l3;
    }
    least[OVERFLOWING] = l0;
    least[UNDERFLOWING] = l1;
    least[NEAR] = l2;
    least[SIGNALLING] = l3;
}

/* The three flags that NumPy reports (it ignores inexact). */
enum { REPORTED = FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID };

/* `raised` with the flags that exp2f raises for x[0..n-1] added, per the
 * table at the top.  Flags already in `raised` are not looked for again:
 * once underflow is in, a block needs only the look for overflow and
 * NaNs, and once all three are in, none. */
static int flags_of_block(const float* x, npy_intp n, int raised) {
    if ((raised & REPORTED) == REPORTED) return raised;
    if (!(raised & FE_UNDERFLOW) ? !any_flagging(x, n) : !any_overflowing_or_nan(x, n)) return raised;
    uint32_t least[RANGES];
    least_offsets(x, n, least);
    if (least[OVERFLOWING] < range_length[OVERFLOWING]) raised |= FE_OVERFLOW | FE_INEXACT;
    if (least[UNDERFLOWING] < range_length[UNDERFLOWING]) raised |= FE_UNDERFLOW | FE_INEXACT;
    if (least[SIGNALLING] < range_length[SIGNALLING]) raised |= FE_INVALID;
    if (least[NEAR] < range_length[NEAR] && !(raised & FE_UNDERFLOW)) {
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

/* Copies between the buffer and n floats `step` bytes apart.  Each copy is
 * one plain loop, instantiated for the steps of 2 and -1 elements too, so
 * that the compiler knows those steps and vectorises them: the gather loads
 * whole vectors and permutes them.  A scatter with gaps stores element by
 * element, since the bytes between the elements may belong to another
 * thread's writes. */
static inline void gather_step(float* restrict buffer, const char* restrict in, npy_intp n, npy_intp step) {
    for (npy_intp i = 0; i < n; ++i) memcpy(buffer + i, in + i * step, sizeof(float));
}

static inline void scatter_step(char* restrict out, const float* restrict buffer, npy_intp n, npy_intp step) {
#pragma GCC unroll 4
    for (npy_intp i = 0; i < n; ++i) memcpy(out + i * step, buffer + i, sizeof(float));
}

EXP2F_PY_CLONES
static void gather(float* buffer, const char* in, npy_intp n, npy_intp step) {
    const npy_intp size = (npy_intp)sizeof(float);
    if (step == 2 * size) {
        gather_step(buffer, in, n, 2 * size);
    } else if (step == -size) {
        gather_step(buffer, in, n, -size);
    } else {
        gather_step(buffer, in, n, step);
    }
}

EXP2F_PY_CLONES
static void scatter(char* out, const float* buffer, npy_intp n, npy_intp step) {
    const npy_intp size = (npy_intp)sizeof(float);
    if (step == 2 * size) {
        scatter_step(out, buffer, n, 2 * size);
    } else if (step == -size) {
        scatter_step(out, buffer, n, -size);
    } else {
        scatter_step(out, buffer, n, step);
    }
}

/* Asks for the cache lines of n floats `step` bytes apart (one request per
 * 64-byte line at most), for reading or, with write set, for writing. */
static void prefetch(const char* p, npy_intp n, npy_intp step, int write) {
    const npy_intp distance = step < 0 ? -step : step;
    if (distance == 0) {
        if (n > 0) __builtin_prefetch(p, 0, 3);
        return;
    }
    const npy_intp every = distance >= 64 ? 1 : 64 / distance;
    if (write) {
        for (npy_intp i = 0; i < n; i += every) __builtin_prefetch(p + i * step, 1, 3);
    } else {
        for (npy_intp i = 0; i < n; i += every) __builtin_prefetch(p + i * step, 0, 3);
    }
}

static void exp2f_loop(char** args, npy_intp const* dimensions, npy_intp const* steps, void* data) {
    const char* in = args[0];
    char* out = args[1];
    npy_intp n = dimensions[0];
    const npy_intp in_step = steps[0], out_step = steps[1];
    const npy_intp size = (npy_intp)sizeof(float);
    float buffer[BLOCK];
    (void)data;

    __atomic_store_n(&loop_held_gil, PyGILState_Check(), __ATOMIC_RELAXED);
#if EXP2F_PY_FLAGS
    fexcept_t entry_flags;
    int raised = 0;
    fegetexceptflag(&entry_flags, FE_ALL_EXCEPT);
#endif
    while (n > 0) {
        const npy_intp m = n < BLOCK ? n : BLOCK;
        const float* x = buffer;
        float* y = buffer;
        if (in_step == size) {
            x = (const float*)(const void*)in;
        } else {
            gather(buffer, in, m, in_step);
        }
        /* NumPy passes an output that is the input or does not overlap it;
         * exp2f_array takes either (the buffer in place too). */
        if (out_step == size && (x == buffer || out == in || out >= in + m * size || in >= out + m * size))
            y = (float*)(void*)out;
#if EXP2F_PY_FLAGS
        /* After the call, on arguments it has brought into L1, so that the
         * scan's loads never wait for memory (the call's own overlap its
         * arithmetic); before it when the call overwrites them. */
        if (y == x) raised = flags_of_block(x, m, raised);
#endif
        if (x == buffer || y == buffer) {
            const npy_intp next = n - m < BLOCK ? n - m : BLOCK;
            for (npy_intp i = 0; i < m; i += PART) {
                if (i < next) {
                    const npy_intp k = next - i < PART ? next - i : PART;
                    if (x == buffer) prefetch(in + (m + i) * in_step, k, in_step, 0);
                    if (y == buffer) prefetch(out + (m + i) * out_step, k, out_step, 1);
                }
                exp2f_array(y + i, x + i, (size_t)(m - i < PART ? m - i : PART));
            }
        } else {
            exp2f_array(y, x, (size_t)m);
        }
#if EXP2F_PY_FLAGS
        if (y != x) raised = flags_of_block(x, m, raised);
#endif
        if (y == buffer) {
            if (out_step == size) {
                memcpy(out, buffer, (size_t)m * sizeof(float));
            } else {
                scatter(out, buffer, m, out_step);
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

/* NumPy's default resolution, with the refusal made to say what to do.
 * Only arguments that cast safely to float32 find the loop; for any other
 * (float64 above all: Python floats, pandas' and xarray's columns) NumPy's
 * message, "not supported for the input types", names neither float32 nor
 * the cast that asks for it, so the refusal is raised again with both.
 * Dask takes a ufunc's dtype= as the type of its result and calls the
 * ufunc on the blocks without it, so there only .astype asks for the cast.
 * The arguments are never converted here: a resolver's answer is cached
 * per input dtype, and only an explicit dtype= or signature= may round
 * to float32. */
static int exp2f_type_resolver(PyUFuncObject* ufunc, NPY_CASTING casting, PyArrayObject** operands, PyObject* type_tup,
                               PyArray_Descr** out_dtypes) {
    if (PyUFunc_DefaultTypeResolver(ufunc, casting, operands, type_tup, out_dtypes) == 0) return 0;
    if (!PyErr_ExceptionMatches(PyExc_TypeError) || operands[0] == NULL) return -1;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    /* The type's name ("float64" for '<f8' and '>f8' alike), or its str. */
    PyObject* descr = (PyObject*)PyArray_DESCR(operands[0]);
    PyObject* name = PyObject_GetAttrString(descr, "name");
    if (!name) {
        PyErr_Clear();
        name = PyObject_Str(descr);
    }
    PyErr_Format(PyExc_TypeError,
                 "ufunc 'exp2f' not supported for the input types (%S): it takes float32 and rounds nothing "
                 "to float32 unasked; convert with np.float32(x), dtype=np.float32 or x.astype(np.float32) "
                 "(on a Dask array the last: Dask keeps dtype= for itself, the ufunc never sees it)",
                 name ? name : descr);
    Py_XDECREF(name);
    /* The original error stays reachable as the new one's __context__. */
    PyObject *new_type, *new_value, *new_traceback;
    PyErr_Fetch(&new_type, &new_value, &new_traceback);
    PyErr_NormalizeException(&new_type, &new_value, &new_traceback);
    if (traceback) PyException_SetTraceback(value, traceback);
    PyException_SetContext(new_value, value); /* steals value */
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    PyErr_Restore(new_type, new_value, new_traceback);
    return -1;
}

static PyUFuncGenericFunction loops[] = {exp2f_loop};
static void* loop_data[] = {NULL};
static const char loop_types[] = {NPY_FLOAT, NPY_FLOAT};

/* _digest(patterns): the FNV-1a-64 digest of a run of result patterns, each
 * NaN folded to 0x7FC00000, as in the repository's committed digest. */
static PyObject* py_digest(PyObject* self, PyObject* arg) {
    (void)self;
    PyArrayObject* a = (PyArrayObject*)PyArray_FROM_OTF(arg, NPY_UINT32, NPY_ARRAY_IN_ARRAY);
    if (!a) return NULL;
    const uint32_t* p = (const uint32_t*)PyArray_DATA(a);
    const npy_intp n = PyArray_SIZE(a);
    uint64_t h = 0xCBF29CE484222325ull;
    Py_BEGIN_ALLOW_THREADS for (npy_intp i = 0; i < n; ++i) {
        const uint32_t w = (p[i] & 0x7FFFFFFFu) > 0x7F800000u ? 0x7FC00000u : p[i];
        h = (h ^ w) * 0x100000001B3ull;
    }
    Py_END_ALLOW_THREADS Py_DECREF(a);
    return PyLong_FromUnsignedLongLong(h);
}

/* _array(out, x): exp2f_array(out, x, x.size) on C-contiguous native float32
 * arrays of one size, without the GIL: the batch routine's own time, for
 * the benchmark. */
static PyObject* py_array(PyObject* self, PyObject* args) {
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
    float* y = (float*)PyArray_DATA(out);
    const float* xs = (const float*)PyArray_DATA(x);
    if (y != xs && y < xs + n && xs < y + n) {
        PyErr_SetString(PyExc_ValueError, "_array: out overlaps x without being x");
        return NULL;
    }
    Py_BEGIN_ALLOW_THREADS exp2f_array(y, xs, (size_t)n);
    Py_END_ALLOW_THREADS Py_RETURN_NONE;
}

/* _loop_held_gil(): whether the latest run of the ufunc's loop held the
 * GIL (None before the first run). */
static PyObject* py_loop_held_gil(PyObject* self, PyObject* unused) {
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
    PyModuleDef_HEAD_INIT,
    "exp2f._exp2f",
    "The exp2f ufunc and its private helpers.",
    -1,
    methods,
    NULL,
    NULL,
    NULL,
    NULL,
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
    PyObject* m = PyModule_Create(&module);
    if (!m) return NULL;
    PyObject* ufunc =
        PyUFunc_FromFuncAndData(loops, loop_data, (char*)loop_types, 1, 1, 1, PyUFunc_None, "exp2f", exp2f_doc, 0);
    if (ufunc) ((PyUFuncObject*)ufunc)->type_resolver = exp2f_type_resolver;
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
    PyObject* addresses = Py_BuildValue("{s:N,s:N}", "exp2f", PyLong_FromVoidPtr((void*)exp2f), "exp2f_array",
                                        PyLong_FromVoidPtr((void*)exp2f_array));
    if (!addresses || PyModule_AddObject(m, "_addresses", addresses) < 0) {
        Py_XDECREF(addresses);
        Py_DECREF(m);
        return NULL;
    }
    return m;
}
