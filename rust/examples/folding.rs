// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
//! f32::exp2 of a constant is folded by LLVM at compile time, with a value
//! of LLVM's (the compiling machine's binary64 exp2, rounded to binary32),
//! and of a run-time value calls the platform's exp2f; exp2f::exp2f gives
//! the library's bits in both cases.
//!
//!     cargo run --release --example folding

macro_rules! show {
    ($x:literal) => {{
        let x: f32 = $x;
        let unknown = std::env::args().count() as f32; // 1, unknown to the compiler
        println!("x = {:e} (0x{:08X})", x, x.to_bits());
        println!(
            "  f32::exp2(constant)       0x{:08X}  folded by LLVM",
            f32::exp2($x).to_bits()
        );
        println!(
            "  f32::exp2(run-time value) 0x{:08X}  the platform's exp2f",
            f32::exp2(unknown * x).to_bits()
        );
        println!(
            "  exp2f::exp2f(constant)    0x{:08X}  the library's bits",
            exp2f::exp2f($x).to_bits()
        );
    }};
}

fn main() {
    show!(1.0003523);
    show!(0.51505727);
}
