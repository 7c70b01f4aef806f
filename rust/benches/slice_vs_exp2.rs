// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
//! exp2f_slice against a loop of f32::exp2 (the platform's exp2f) and a loop
//! of exp2f::exp2f, on the same 4096 arguments spread over [-150, 128), in
//! one run: nanoseconds per element, the median of 15 timings of about
//! 20 ms each.
//!
//!     cargo bench --bench slice_vs_exp2

use std::time::{Duration, Instant};

const N: usize = 4096;

/// What the optimiser cannot see through: a volatile read.
fn opaque<T: Copy>(x: &T) -> T {
    // SAFETY: x is a valid reference.
    unsafe { std::ptr::read_volatile(x) }
}

fn time(mut run: impl FnMut()) -> f64 {
    let mut reps = 1u32;
    loop {
        let start = Instant::now();
        for _ in 0..reps {
            run();
        }
        if start.elapsed() >= Duration::from_millis(20) {
            break;
        }
        reps *= 2;
    }
    let mut samples: Vec<f64> = (0..15)
        .map(|_| {
            let start = Instant::now();
            for _ in 0..reps {
                run();
            }
            start.elapsed().as_secs_f64() * 1e9 / (reps as f64 * N as f64)
        })
        .collect();
    samples.sort_by(|a, b| a.partial_cmp(b).unwrap());
    samples[samples.len() / 2]
}

fn cpu() -> String {
    std::fs::read_to_string("/proc/cpuinfo")
        .ok()
        .and_then(|s| {
            s.lines()
                .find(|l| l.starts_with("model name"))
                .map(|l| l.split(':').nth(1).unwrap_or("").trim().to_string())
        })
        .unwrap_or_else(|| std::env::consts::ARCH.to_string())
}

fn main() {
    let xs: Vec<f32> = (0..N)
        .map(|i| -150.0 + 278.0 * i as f32 / N as f32)
        .collect();
    let mut ys = vec![0.0f32; N];
    let mut check = 0u32;
    let slice = time(|| {
        exp2f::exp2f_slice(&xs, &mut ys);
        check ^= opaque(&ys[N / 2]).to_bits();
    });
    let scalar = time(|| {
        for (y, x) in ys.iter_mut().zip(&xs) {
            *y = exp2f::exp2f(opaque(x));
        }
        check ^= opaque(&ys[N / 2]).to_bits();
    });
    let platform = time(|| {
        for (y, x) in ys.iter_mut().zip(&xs) {
            *y = opaque(x).exp2();
        }
        check ^= opaque(&ys[N / 2]).to_bits();
    });
    println!("{} ({} elements, ns per element, median of 15)", cpu(), N);
    println!("  exp2f::exp2f_slice        {:6.3}", slice);
    println!("  loop of exp2f::exp2f      {:6.3}", scalar);
    println!(
        "  loop of f32::exp2         {:6.3}  (the platform's exp2f)",
        platform
    );
    println!("  f32::exp2 / exp2f_slice   {:6.2}x", platform / slice);
    opaque(&check);
}
