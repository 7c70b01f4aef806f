// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
//! All 2^32 binary32 patterns through exp2f and exp2f_slice against the
//! committed digest of the reference model (tests/data/exp2f_model.digest),
//! chunk by chunk on every core.  Release builds only: an unoptimised build
//! takes minutes (`cargo test --release` runs it).

mod common;

use common::{combine, digest, model_digests, CHUNK_BITS, CHUNK_COUNT};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

/// The first patterns of a chunk where exp2f and exp2f_slice differ.
fn differences(chunk: usize, batch: &[f32], budget: usize) -> Vec<String> {
    let first = (chunk as u32) << CHUNK_BITS;
    (0..1u32 << CHUNK_BITS)
        .filter_map(|i| {
            let x = f32::from_bits(first + i);
            let (s, b) = (exp2f::exp2f(x), batch[i as usize]);
            (common::fold_nan(s.to_bits()) != common::fold_nan(b.to_bits())).then(|| {
                format!(
                    "  exp2f(0x{:08X} {:e}) = 0x{:08X}, exp2f_slice 0x{:08X}",
                    x.to_bits(),
                    x,
                    s.to_bits(),
                    b.to_bits()
                )
            })
        })
        .take(budget)
        .collect()
}

#[test]
#[cfg_attr(
    debug_assertions,
    ignore = "all 2^32 patterns in release builds only: cargo test --release"
)]
fn all_patterns_match_the_model_digest() {
    let expected = model_digests();
    let next = AtomicUsize::new(0);
    let got = Mutex::new(vec![(0u64, 0u64); CHUNK_COUNT]);
    let work = || {
        let mut xs = vec![0.0f32; 1 << CHUNK_BITS];
        let mut ys = vec![0.0f32; 1 << CHUNK_BITS];
        loop {
            let chunk = next.fetch_add(1, Ordering::Relaxed);
            if chunk >= CHUNK_COUNT {
                break;
            }
            let first = (chunk as u32) << CHUNK_BITS;
            for (i, x) in xs.iter_mut().enumerate() {
                *x = f32::from_bits(first + i as u32);
            }
            let scalar = digest(xs.iter().map(|&x| exp2f::exp2f(x)));
            exp2f::exp2f_slice(&xs, &mut ys);
            let batch = digest(ys.iter().copied());
            got.lock().unwrap()[chunk] = (scalar, batch);
        }
    };
    // One thread per core; on the current thread alone where there are no
    // threads (wasm32-wasi).
    let threads = thread::available_parallelism()
        .map(|n| n.get())
        .unwrap_or(1);
    if threads > 1 {
        thread::scope(|scope| {
            for _ in 0..threads {
                scope.spawn(work);
            }
        });
    } else {
        work();
    }
    let got = got.into_inner().unwrap();
    let mut failures = Vec::new();
    for (form, pick) in [("exp2f", 0usize), ("exp2f_slice", 1)] {
        let digests: Vec<u64> = got
            .iter()
            .map(|d| if pick == 0 { d.0 } else { d.1 })
            .collect();
        let bad: Vec<usize> = (0..CHUNK_COUNT)
            .filter(|&c| digests[c] != expected[c])
            .collect();
        if !bad.is_empty() {
            failures.push(format!(
                "{}: {} of {} chunks differ from the model (total {:016x}, expected {:016x}); the first: chunk {}, patterns 0x{:08X} to 0x{:08X}",
                form,
                bad.len(),
                CHUNK_COUNT,
                combine(&digests),
                combine(&expected),
                bad[0],
                (bad[0] as u32) << CHUNK_BITS,
                ((bad[0] as u32) << CHUNK_BITS) | ((1 << CHUNK_BITS) - 1)
            ));
        }
    }
    // Where the two forms disagree, the patterns say where.
    if let Some(chunk) = (0..CHUNK_COUNT).find(|&c| got[c].0 != got[c].1) {
        let first = (chunk as u32) << CHUNK_BITS;
        let xs: Vec<f32> = (0..1u32 << CHUNK_BITS)
            .map(|i| f32::from_bits(first + i))
            .collect();
        let mut ys = vec![0.0f32; xs.len()];
        exp2f::exp2f_slice(&xs, &mut ys);
        failures.extend(differences(chunk, &ys, 8));
    }
    assert!(failures.is_empty(), "\n{}", failures.join("\n"));
}
