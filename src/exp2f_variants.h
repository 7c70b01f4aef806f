/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// exp2f_variants.h - the one list of the library's sources and of the
// evaluations they hold: one row per source file.  Everything that needs to
// know which variants exist reads this list: the build (sources and each
// file's instruction-set options), the declarations, the tests and the
// benchmark, the static archive's localization and the checks of the
// machine code.  The choice between the variants at run time is not made
// here: that is the policy of exp2f_dispatch.h, written by hand with its
// reasons.
//
// Row syntax, kept simple so that CMake (file(STRINGS) with a regular
// expression) and other build scripts read it as data, and C++ reads it
// through the macro:
//
//   EXP2F_VARIANT(name, kind, arch, "file", "options", lanes, fuses)
//
//   name     the variant's name; its entry is exp2f_NAME
//   kind     core (the exact steps, the dispatch), scalar (an evaluation of
//            exp2f) or batch (a kernel of exp2f_array)
//   arch     the processors it is compiled for: any, x86_64, aarch64, wasm32
//   file     its source, relative to src/
//   options  the GCC/Clang options its file is compiled with, after the
//            library's own and the consumer's, separated by spaces
//   lanes    the binary32 arguments one step of it computes (1 for scalar)
//   fuses    1 if its arithmetic may use fused multiply-add, 0 if not
//
// One row per line, each row on a line of its own starting with
// EXP2F_VARIANT(, no comma or parenthesis inside a field.
//
// clang-format off
EXP2F_VARIANT(exact, core, any, "s_exp2f.cpp", "", 1, 0)
EXP2F_VARIANT(dispatch, core, any, "exp2f_dispatch.cpp", "", 0, 0)
EXP2F_VARIANT(fast, scalar, x86_64, "scalar/fast_fma.cpp", "-mfma", 1, 1)
EXP2F_VARIANT(fast_avx512, scalar, x86_64, "scalar/fast_avx512.cpp", "-mno-avx512f -mno-fma4 -mavx512f -mavx512dq -mfma -mno-avx512vl -mno-avx512bw -mno-avx512cd", 1, 1)
EXP2F_VARIANT(array_sse2, batch, x86_64, "batch/sse2.cpp", "-msse2 -mno-fma -mno-fma4 -mno-avx512f", 4, 0)
EXP2F_VARIANT(array_avx2, batch, x86_64, "batch/avx2.cpp", "-mavx2 -mno-fma -mno-fma4 -mno-avx512f", 8, 0)
EXP2F_VARIANT(array_avx2_fma, batch, x86_64, "batch/avx2_fma.cpp", "-mno-avx512f -mno-fma4 -mavx2 -mfma", 8, 1)
EXP2F_VARIANT(array_avx512, batch, x86_64, "batch/avx512.cpp", "-mno-avx512f -mno-fma4 -mavx512f -mfma -mno-avx512vl -mno-avx512dq -mno-avx512bw -mno-avx512cd", 16, 1)
EXP2F_VARIANT(array_exact_lanes, batch, x86_64, "batch/exact_lanes.cpp", "-msse2 -mno-fma -mno-fma4 -mno-avx512f", 1, 0)
EXP2F_VARIANT(array_neon, batch, aarch64, "batch/neon.cpp", "", 4, 1)
EXP2F_VARIANT(array_simd128, batch, wasm32, "batch/simd128.cpp", "-msimd128", 4, 0)
// clang-format on
