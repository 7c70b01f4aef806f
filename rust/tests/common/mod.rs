// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
//! The repository's digests (model/digest.h, model/sweep.h) and the
//! committed files that hold them (tests/data, which the crate packs).
#![allow(dead_code)]

use std::path::PathBuf;

pub const FNV_BASIS: u64 = 0xCBF2_9CE4_8422_2325;
pub const FNV_PRIME: u64 = 0x0000_0100_0000_01B3;

/// Every NaN as 0x7FC00000: the sign and payload of a NaN result are the
/// platform's.
pub fn fold_nan(bits: u32) -> u32 {
    if bits & 0x7FFF_FFFF > 0x7F80_0000 {
        0x7FC0_0000
    } else {
        bits
    }
}

/// One step of FNV-1a over a 32-bit word.
pub fn fnv_step(h: u64, word: u32) -> u64 {
    (h ^ word as u64).wrapping_mul(FNV_PRIME)
}

/// The digest of a run of results.
pub fn digest(results: impl IntoIterator<Item = f32>) -> u64 {
    results
        .into_iter()
        .fold(FNV_BASIS, |h, y| fnv_step(h, fold_nan(y.to_bits())))
}

/// The patterns first + i * stride, i < count, in wrapping arithmetic.
pub fn patterns(first: u32, count: u32, stride: u32) -> Vec<f32> {
    (0..count)
        .map(|i| f32::from_bits(first.wrapping_add(i.wrapping_mul(stride))))
        .collect()
}

/// The digest of the whole run: each chunk digest as its low, then its
/// high 32-bit word.
pub fn combine(chunks: &[u64]) -> u64 {
    chunks.iter().fold(FNV_BASIS, |h, &d| {
        fnv_step(fnv_step(h, d as u32), (d >> 32) as u32)
    })
}

pub fn data_file(name: &str) -> String {
    let path: PathBuf = [env!("CARGO_MANIFEST_DIR"), "tests", "data", name]
        .iter()
        .collect();
    std::fs::read_to_string(&path)
        .unwrap_or_else(|e| panic!("cannot read {}: {}", path.display(), e))
}

pub struct Sample {
    pub what: String,
    pub first: u32,
    pub count: u32,
    pub stride: u32,
    pub digest: u64,
}

fn number(field: &str) -> u64 {
    let field = field.trim();
    match field.strip_prefix("0x") {
        Some(hex) => u64::from_str_radix(hex, 16),
        None => field.parse(),
    }
    .unwrap_or_else(|_| panic!("sample_digests.h: not a number: {}", field))
}

/// The rows of sample_digests.h: {"what", first, count, stride, digest}.
pub fn samples() -> Vec<Sample> {
    let text = data_file("sample_digests.h");
    let rows: Vec<Sample> = text
        .lines()
        .filter_map(|line| line.trim().strip_prefix("{\""))
        .map(|row| {
            let (what, rest) = row.split_once('"').expect("sample row");
            let fields: Vec<&str> = rest
                .trim_start_matches(',')
                .trim_end_matches("},")
                .split(',')
                .collect();
            assert_eq!(fields.len(), 4, "sample_digests.h: {}", row);
            Sample {
                what: what.to_string(),
                first: number(fields[0]) as u32,
                count: number(fields[1]) as u32,
                stride: number(fields[2]) as u32,
                digest: number(fields[3]),
            }
        })
        .collect();
    assert!(!rows.is_empty(), "sample_digests.h has no samples");
    rows
}

pub const CHUNK_BITS: u32 = 20;
pub const CHUNK_COUNT: usize = 1 << (32 - CHUNK_BITS);

/// The 4096 chunk digests of exp2f_model.digest, checked against its total.
pub fn model_digests() -> Vec<u64> {
    let text = data_file("exp2f_model.digest");
    let mut chunks = Vec::with_capacity(CHUNK_COUNT);
    let mut total = None;
    for line in text
        .lines()
        .filter(|l| !l.starts_with('#') && !l.is_empty())
    {
        let (key, value) = line
            .split_once(' ')
            .unwrap_or_else(|| panic!("exp2f_model.digest: {}", line));
        let value = u64::from_str_radix(value, 16)
            .unwrap_or_else(|_| panic!("exp2f_model.digest: {}", line));
        if key == "total" {
            total = Some(value);
        } else {
            assert_eq!(
                key.parse::<usize>().ok(),
                Some(chunks.len()),
                "exp2f_model.digest: {}",
                line
            );
            chunks.push(value);
        }
    }
    assert_eq!(chunks.len(), CHUNK_COUNT, "exp2f_model.digest: chunk count");
    assert_eq!(
        total,
        Some(combine(&chunks)),
        "exp2f_model.digest: the total does not match its chunks"
    );
    chunks
}
