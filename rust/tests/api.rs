// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
//! The crate's API: the library's bits through each form on the committed
//! sample digests, the special values, NaN arguments, every length around
//! the vector kernels' widths, in place, and slices whose lengths differ.

mod common;

use common::{digest, fold_nan, patterns, samples};
use exp2f::{exp2f, exp2f_in_place, exp2f_slice};

fn scalar(xs: &[f32]) -> Vec<f32> {
    xs.iter().map(|&x| exp2f(x)).collect()
}

fn slice(xs: &[f32]) -> Vec<f32> {
    let mut out = vec![f32::from_bits(0xDEAD_BEEF); xs.len()];
    exp2f_slice(xs, &mut out);
    out
}

fn in_place(xs: &[f32]) -> Vec<f32> {
    let mut v = xs.to_vec();
    exp2f_in_place(&mut v);
    v
}

type Form = fn(&[f32]) -> Vec<f32>;

fn hex(x: f32) -> String {
    format!("0x{:08X} ({:e})", x.to_bits(), x)
}

#[test]
fn each_form_gives_the_sample_digests() {
    let forms: [(&str, Form); 3] = [
        ("exp2f", scalar),
        ("exp2f_slice", slice),
        ("exp2f_in_place", in_place),
    ];
    for s in samples() {
        let xs = patterns(s.first, s.count, s.stride);
        for (name, form) in forms {
            let got = digest(form(&xs));
            assert_eq!(
                got, s.digest,
                "{} on {}: digest {:016x}, expected {:016x}",
                name, s.what, got, s.digest
            );
        }
    }
}

#[test]
fn special_values() {
    let cases: [(f32, u32); 14] = [
        (0.0, 0x3F80_0000),
        (-0.0, 0x3F80_0000),
        (f32::from_bits(1), 0x3F80_0000), // the smallest subnormal
        (f32::from_bits(0x3300_0000), 0x3F80_0000), // 2^-25
        (0.5, 0x3FB5_04F3),
        (1.0, 0x4000_0000),
        (-1.0, 0x3F00_0000),
        (127.0, 0x7F00_0000),
        (128.0, 0x7F80_0000),
        (-126.0, 0x0080_0000),
        (-149.0, 0x0000_0001),
        (-150.0, 0x0000_0000),
        (f32::INFINITY, 0x7F80_0000),
        (f32::NEG_INFINITY, 0x0000_0000),
    ];
    let xs: Vec<f32> = cases.iter().map(|c| c.0).collect();
    for (form, ys) in [
        ("exp2f", scalar(&xs)),
        ("exp2f_slice", slice(&xs)),
        ("exp2f_in_place", in_place(&xs)),
    ] {
        for (&(x, want), y) in cases.iter().zip(ys) {
            assert_eq!(
                y.to_bits(),
                want,
                "{}({}) = {}, expected 0x{:08X}",
                form,
                hex(x),
                hex(y),
                want
            );
        }
    }
}

#[test]
fn nan_arguments_give_nans() {
    // Quiet and signalling NaNs of both signs, the extreme payloads.
    let nans = [
        0x7FC0_0000u32,
        0x7F80_0001,
        0x7FBF_FFFF,
        0x7FFF_FFFF,
        0x7FC0_0001,
        0xFFC0_0000,
        0xFF80_0001,
        0xFFFF_FFFF,
    ];
    let xs: Vec<f32> = nans.iter().map(|&b| f32::from_bits(b)).collect();
    for (form, ys) in [
        ("exp2f", scalar(&xs)),
        ("exp2f_slice", slice(&xs)),
        ("exp2f_in_place", in_place(&xs)),
    ] {
        for (&x, y) in xs.iter().zip(ys) {
            assert!(
                y.is_nan(),
                "{}({}) = {}, expected a NaN",
                form,
                hex(x),
                hex(y)
            );
        }
    }
}

#[test]
fn every_length_and_offset_matches_exp2f() {
    // Lengths through three widths of the widest kernel (16 lanes), each at
    // four offsets from the buffer's start: the kernels' tails and unaligned
    // loads and stores.  The arguments mix the special cases into the main
    // path, so that a lane mixed up with its neighbour shows.
    let pool: Vec<f32> = (0..256u32)
        .map(|i| match i % 5 {
            0 => f32::from_bits(0xC300_0000 + i * 0x0001_0001), // around -128: subnormal results
            1 => i as f32 * 0.37 - 47.0,
            2 => f32::from_bits(0x7F80_0000 + (i % 3)), // inf and NaNs
            3 => 127.5 + i as f32 * 0.003,              // overflow boundary
            _ => -(i as f32) * 1e-3,
        })
        .collect();
    for offset in 0..4 {
        for n in 0..=50 {
            let xs = &pool[offset..offset + n];
            let want: Vec<u32> = xs.iter().map(|&x| fold_nan(exp2f(x).to_bits())).collect();
            for (form, ys) in [("exp2f_slice", slice(xs)), ("exp2f_in_place", in_place(xs))] {
                let got: Vec<u32> = ys.iter().map(|y| fold_nan(y.to_bits())).collect();
                for i in 0..n {
                    assert_eq!(got[i], want[i], "{}, length {} at offset {}: element {} ({}) gives 0x{:08X}, exp2f 0x{:08X}", form, n, offset, i, hex(xs[i]), got[i], want[i]);
                }
            }
        }
    }
    // Empty slices, from a dangling pointer too.
    exp2f_slice(&[], &mut []);
    exp2f_in_place(&mut []);
    exp2f_in_place(&mut pool.clone()[7..7]);
}

// Where a panic aborts (wasm32), the panic cannot be caught.
#[test]
#[cfg(panic = "unwind")]
fn slices_of_different_lengths_panic_naming_both() {
    for (n_in, n_out) in [(3usize, 2usize), (2, 3), (0, 1), (17, 16)] {
        let xs = vec![1.0f32; n_in];
        let mut out = vec![-1.0f32; n_out];
        let payload =
            std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| exp2f_slice(&xs, &mut out)))
                .expect_err("no panic");
        let message = payload
            .downcast_ref::<String>()
            .expect("a formatted message");
        let want = format!(
            "exp2f_slice: input slice length ({}) does not match output slice length ({})",
            n_in, n_out
        );
        assert_eq!(message, &want);
        assert!(
            out.iter().all(|&y| y == -1.0),
            "the output was written before the panic"
        );
    }
}
