// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
//! The crate as a WebAssembly module for the check under node
//! (ci/wasm_check.mjs): digest(first, count, stride, form) is the digest of
//! model/digest.h over the patterns first + i * stride, i < count, through
//! exp2f (form 0) or exp2f_slice (form 1).
//!
//!     cargo build --release --target wasm32-unknown-unknown --example wasm_digest

const FNV_BASIS: u64 = 0xCBF2_9CE4_8422_2325;
const FNV_PRIME: u64 = 0x0000_0100_0000_01B3;
const BLOCK: u32 = 4096;

fn fold(h: u64, y: f32) -> u64 {
    let bits = y.to_bits();
    let word = if bits & 0x7FFF_FFFF > 0x7F80_0000 {
        0x7FC0_0000
    } else {
        bits
    };
    (h ^ word as u64).wrapping_mul(FNV_PRIME)
}

#[no_mangle]
pub extern "C" fn digest(first: u32, count: u32, stride: u32, form: u32) -> u64 {
    let mut h = FNV_BASIS;
    let mut xs = [0.0f32; BLOCK as usize];
    let mut ys = [0.0f32; BLOCK as usize];
    let mut done = 0u32;
    while done < count {
        let n = (count - done).min(BLOCK);
        for (i, x) in xs[..n as usize].iter_mut().enumerate() {
            *x = f32::from_bits(first.wrapping_add((done + i as u32).wrapping_mul(stride)));
        }
        if form == 0 {
            h = xs[..n as usize]
                .iter()
                .fold(h, |h, &x| fold(h, exp2f::exp2f(x)));
        } else {
            exp2f::exp2f_slice(&xs[..n as usize], &mut ys[..n as usize]);
            h = ys[..n as usize].iter().fold(h, |h, &y| fold(h, y));
        }
        done += n;
    }
    h
}
