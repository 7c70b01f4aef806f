// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
//! The base-2 exponential in IEEE 754 binary32 with the same bits for every
//! argument on every target: the `exp2f` C++ library, built from its sources
//! by this crate's build script and linked statically.
//!
//! ```
//! assert_eq!(exp2f::exp2f(0.5).to_bits(), 0x3FB5_04F3);
//! let xs = [0.0f32, 1.0, -1.0, 10.0];
//! let mut ys = [0.0f32; 4];
//! exp2f::exp2f_slice(&xs, &mut ys);
//! assert_eq!(ys, [1.0, 2.0, 0.5, 1024.0]);
//! ```
//!
//! # The contract
//!
//! The C header `exp2f.h` states it in full (`include/exp2f.h` in the
//! repository, `c/include/exp2f.h` in this crate); in short:
//!
//! - Every argument is valid.  A NaN gives a NaN (its sign and payload are
//!   not specified), +inf gives +inf, -inf gives +0, `x >= 128` overflows to
//!   +inf, `x <= -150` underflows to +0, `|x| <= 2^-25` gives exactly 1.
//! - The results are the library's fixed bits in the default rounding mode,
//!   which is the only one safe Rust has.  A program that changes the mode
//!   through other code gets, from [`exp2f`], results that may be the
//!   neighbours of the fixed ones; [`exp2f_slice`] and [`exp2f_in_place`]
//!   give the fixed bits in every mode, and under flush-to-zero settings.
//! - No errno is set; the IEEE exception flags raised by [`exp2f`] are
//!   those of its own arithmetic, and those of the slice forms are not
//!   specified.
//!
//! Unlike [`f32::exp2`], which calls the platform's `exp2f` or is folded at
//! compile time by LLVM with a value of its own, [`exp2f`] is a call into
//! the library for constant arguments too.  The crate's C symbols are
//! `exp2f_rs_exp2f` and `exp2f_rs_exp2f_array`: linking it leaves the
//! platform's `exp2f`, and so `f32::exp2`, as they were.
#![no_std]

extern "C" {
    fn exp2f_rs_exp2f(x: f32) -> f32;
    #[cfg(not(all(target_arch = "wasm32", target_feature = "simd128")))]
    fn exp2f_rs_exp2f_array(y: *mut f32, x: *const f32, n: usize);
    #[cfg(all(target_arch = "wasm32", target_feature = "simd128"))]
    fn exp2f_array_simd128(y: *mut f32, x: *const f32, n: usize);
}

/// `y[i] = exp2f(x[i])` through the library's batch routine (its SIMD128
/// kernel on wasm32 built with `simd128`).
///
/// # Safety
/// `y` and `x` point to `n` floats each, and are equal or do not overlap.
unsafe fn array(y: *mut f32, x: *const f32, n: usize) {
    #[cfg(all(target_arch = "wasm32", target_feature = "simd128"))]
    exp2f_array_simd128(y, x, n);
    #[cfg(not(all(target_arch = "wasm32", target_feature = "simd128")))]
    exp2f_rs_exp2f_array(y, x, n);
}

/// 2<sup>x</sup>, rounded to binary32: the library's bits.
///
/// ```
/// assert_eq!(exp2f::exp2f(3.0), 8.0);
/// assert_eq!(exp2f::exp2f(f32::NEG_INFINITY), 0.0);
/// assert_eq!(exp2f::exp2f(128.0), f32::INFINITY);
/// assert!(exp2f::exp2f(f32::NAN).is_nan());
/// ```
#[inline]
pub fn exp2f(x: f32) -> f32 {
    // SAFETY: the routine takes any binary32 value and touches no memory.
    unsafe { exp2f_rs_exp2f(x) }
}

/// `out[i] = exp2f(xs[i])` for every `i`, with [`exp2f`]'s bits for every
/// element (NaNs aside: a NaN gives a NaN, whose payload may differ from
/// [`exp2f`]'s), through the library's vector kernels.
///
/// # Panics
/// If the two slices differ in length, with a message naming both lengths.
///
/// ```
/// let xs: Vec<f32> = (0..12).map(|i| i as f32 / 12.0).collect();
/// let mut semitones = vec![0.0f32; xs.len()];
/// exp2f::exp2f_slice(&xs, &mut semitones);
/// assert_eq!(semitones[0], 1.0);
/// assert_eq!(semitones[6].to_bits(), exp2f::exp2f(0.5).to_bits());
/// ```
#[track_caller]
pub fn exp2f_slice(xs: &[f32], out: &mut [f32]) {
    if xs.len() != out.len() {
        len_mismatch(xs.len(), out.len());
    }
    // SAFETY: both slices hold xs.len() floats, and a shared and a mutable
    // borrow cannot overlap.
    unsafe { array(out.as_mut_ptr(), xs.as_ptr(), xs.len()) }
}

/// `xs[i] = exp2f(xs[i])` for every `i`: [`exp2f_slice`] in place.
///
/// ```
/// let mut v = [1.0f32, 2.0, 3.0];
/// exp2f::exp2f_in_place(&mut v);
/// assert_eq!(v, [2.0, 4.0, 8.0]);
/// ```
pub fn exp2f_in_place(xs: &mut [f32]) {
    let p = xs.as_mut_ptr();
    // SAFETY: the routine allows its output to be its input.
    unsafe { array(p, p, xs.len()) }
}

#[cold]
#[inline(never)]
#[track_caller]
fn len_mismatch(xs: usize, out: usize) -> ! {
    panic!(
        "exp2f_slice: input slice length ({}) does not match output slice length ({})",
        xs, out
    )
}
