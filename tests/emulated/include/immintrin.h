/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// immintrin.h for the emulated builds of the AVX-512 files (tests only):
// the compiler's own header for the instruction sets the build enables
// (AVX2 and FMA), then SIMD Everywhere's AVX-512 with its native aliases,
// so that the files' _mm512_* and AVX-512 _mm_* calls compile to AVX2 code
// that runs on any x86-64 processor with AVX2 and FMA; then the test-side
// definitions of the intrinsics SIMDe does not provide (avx512_gaps.h).
// The file stands first on the include path of those builds alone.
//
// The scalar file requires __AVX512F__ and __AVX512DQ__ (the emulated build
// defines them on its command line), which would tell the compiler's
// header and SIMDe that the instructions are native: both read the macros
// undefined.
#pragma once

#pragma push_macro("__AVX512F__")
#pragma push_macro("__AVX512DQ__")
#undef __AVX512F__
#undef __AVX512DQ__
#include_next <immintrin.h>
#ifndef SIMDE_ENABLE_NATIVE_ALIASES
#define SIMDE_ENABLE_NATIVE_ALIASES
#endif
#include <simde/x86/avx512.h>
#include "avx512_gaps.h"
#pragma pop_macro("__AVX512F__")
#pragma pop_macro("__AVX512DQ__")
