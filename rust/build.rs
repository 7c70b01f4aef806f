// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
//! Builds the C++ library into the crate's static archive with the `cc`
//! crate: a C++ compiler (GCC or Clang) is all it needs.
//!
//! The sources and each file's options come from the one list of them,
//! src/exp2f_variants.h, read here as data (one `EXP2F_VARIANT(...)` row per
//! line; the file documents the syntax).  The library-wide options are those
//! of the CMake build (the top-level CMakeLists.txt, target exp2f_objects),
//! so that the crate's objects are the C library's, with two differences in
//! naming alone: the API is exp2f_rs_exp2f and exp2f_rs_exp2f_array
//! (c/crate_names.h says why), and the archive holds the objects as they
//! are, without the CMake build's localization of the internal names (the
//! `links` key keeps two copies of the crate out of one program).

use std::env;
use std::fs;
use std::path::{Path, PathBuf};
use std::process;

/// A row of src/exp2f_variants.h: the fields the build needs.
struct Row {
    name: String,
    arch: String,
    file: String,
    options: Vec<String>,
}

fn fail(message: &str) -> ! {
    eprintln!("exp2f: {}", message);
    process::exit(1)
}

/// The library's src/ and include/: c/src and c/include of the crate, which
/// in the repository are symbolic links to ../src and ../include and which
/// `cargo package` packs as the files they point to; or, in a checkout made
/// without symbolic links (core.symlinks=false), ../src and ../include.
fn library_dirs(manifest: &Path) -> (PathBuf, PathBuf) {
    for root in [manifest.join("c"), manifest.join("..")] {
        let (src, include) = (root.join("src"), root.join("include"));
        if src.join("exp2f_variants.h").is_file() && include.join("exp2f.h").is_file() {
            return (src, include);
        }
    }
    fail(&format!(
        "the library's sources are missing: neither {} nor {} holds src/exp2f_variants.h and include/exp2f.h",
        manifest.join("c").display(),
        manifest.join("..").display()
    ))
}

/// `"text"` -> `text`.
fn unquote(field: &str) -> Option<&str> {
    field.strip_prefix('"')?.strip_suffix('"')
}

/// The rows of the list: every line that starts with `EXP2F_VARIANT(` is one
/// row of seven comma-separated fields (no field holds a comma or a
/// parenthesis), name, kind, arch, "file", "options", lanes, fuses.
fn read_rows(path: &Path) -> Vec<Row> {
    let text = fs::read_to_string(path)
        .unwrap_or_else(|e| fail(&format!("cannot read {}: {}", path.display(), e)));
    let mut rows = Vec::new();
    for (number, line) in text.lines().enumerate() {
        let line = line.trim();
        let body = match line.strip_prefix("EXP2F_VARIANT(") {
            Some(rest) => rest,
            None => continue,
        };
        let bad = || -> ! {
            fail(&format!(
                "{}:{}: not a row of seven fields: {}",
                path.display(),
                number + 1,
                line
            ))
        };
        let fields: Vec<&str> = body
            .strip_suffix(')')
            .unwrap_or_else(|| bad())
            .split(',')
            .map(str::trim)
            .collect();
        if fields.len() != 7 {
            bad();
        }
        let file = unquote(fields[3]).unwrap_or_else(|| bad());
        let options = unquote(fields[4]).unwrap_or_else(|| bad());
        rows.push(Row {
            name: fields[0].to_string(),
            arch: fields[2].to_string(),
            file: file.to_string(),
            options: options.split_whitespace().map(String::from).collect(),
        });
    }
    if rows.is_empty() {
        fail(&format!("{} has no EXP2F_VARIANT rows", path.display()));
    }
    rows
}

fn cfg(name: &str) -> String {
    env::var(format!("CARGO_CFG_{}", name)).unwrap_or_default()
}

fn main() {
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let (src, include) = library_dirs(&manifest);
    let names = manifest.join("c").join("crate_names.h");
    let rows = read_rows(&src.join("exp2f_variants.h"));
    for path in [&src, &include, &names] {
        println!("cargo:rerun-if-changed={}", path.display());
    }
    println!("cargo:rerun-if-changed=build.rs");

    let arch = cfg("TARGET_ARCH");
    let features = cfg("TARGET_FEATURE");
    let wasm = arch == "wasm32";

    let mut base = cc::Build::new();
    // No C++ run-time library: the library throws nothing and needs none.
    base.cpp(true).cpp_link_stdlib(None);
    if base.get_compiler().is_like_msvc() {
        fail("the C++ compiler must be GCC or Clang (the library's options are theirs); set CXX to one");
    }
    // CMakeLists.txt, exp2f_objects: C++20 without extensions, hidden
    // visibility, EXP2F_BUILDING_LIBRARY, include/ and src/; no fused
    // multiply-add, no value-changing optimisation, no folding of math calls
    // into built-ins, no link-time optimisation (the objects hold machine
    // code), no exceptions or RTTI, and the warnings of the CMake build.
    // Position-independent code is cc's choice for the target (on wherever
    // it has shared objects).
    base.include(&include)
        .include(&src)
        .define("EXP2F_BUILDING_LIBRARY", None);
    for flag in [
        "-std=c++20",
        "-fvisibility=hidden",
        "-fvisibility-inlines-hidden",
        "-ffp-contract=off",
        "-fno-fast-math",
        "-fno-builtin",
        "-fno-lto",
        "-fno-exceptions",
        "-fno-rtti",
        "-Wall",
        "-Wextra",
        "-Wconversion",
    ] {
        base.flag(flag);
    }
    // WebAssembly has no floating-point exception flags and Clang refuses to
    // be asked for them; elsewhere they are part of the behaviour.
    if !wasm {
        base.flag("-fno-unsafe-math-optimizations")
            .flag("-ftrapping-math");
    }
    // PE/COFF (cmake/exp2f_static_library.cmake): the variants are called
    // directly, not through .refptr entries in COMDAT sections.
    if cfg("TARGET_OS") == "windows" && arch == "x86_64" {
        base.flag("-mcmodel=small");
    }
    // wasm32-unknown-unknown has no C library; the headers the sources
    // include (<cstdint>, <cstring>, <cmath>) are WASI's (wasi-libc and
    // libc++ for wasm32), and the objects are the same WebAssembly.  The
    // routine calls nothing of the C library.
    if wasm && cfg("TARGET_OS") == "unknown" {
        base.flag("--target=wasm32-wasi");
    }
    base.flag("-include").flag(
        names
            .to_str()
            .unwrap_or_else(|| fail("the crate's path is not UTF-8")),
    );

    // Which rows this target builds, as CMakeLists.txt chooses them: those
    // for any processor everywhere; those of a processor (the arch field,
    // Rust's target_arch) on it, the x86-64 ones on 64-bit x86-64 (GCC and
    // Clang, as checked above) alone, EXP2F_X86_KERNELS and
    // EXP2F_NEON_KERNELS saying where the batch kernels exist.  The
    // WebAssembly SIMD128 kernel (arch wasm32_simd128, or a wasm32 row
    // built with -msimd128) is a module of its own in the JavaScript
    // build; the crate's wasm32 build, which must validate on engines
    // without SIMD128, takes it where the target has simd128 alone (and
    // src/lib.rs then calls it, by the same target_feature).
    let x86_64 = arch == "x86_64" && cfg("TARGET_POINTER_WIDTH") == "64";
    base.define("EXP2F_X86_KERNELS", if x86_64 { "1" } else { "0" });
    base.define(
        "EXP2F_NEON_KERNELS",
        if arch == "aarch64" { "1" } else { "0" },
    );
    let simd128 = wasm && features.split(',').any(|f| f == "simd128");
    let wanted = |row: &Row| match row.arch.as_str() {
        "any" => true,
        "x86_64" => x86_64,
        "wasm32_simd128" => simd128,
        "wasm32" => wasm && (simd128 || !row.options.iter().any(|o| o == "-msimd128")),
        other => other == arch,
    };

    // Each file with its own options after the library's (and the
    // consumer's CXXFLAGS, which cc puts first), compiled at once.
    let mut archive = cc::Build::new();
    archive.cpp(true).cpp_link_stdlib(None);
    let mut jobs = Vec::new();
    for (index, row) in rows.iter().enumerate().filter(|(_, r)| wanted(r)) {
        let mut build = base.clone();
        for option in &row.options {
            build.flag(option);
        }
        let object = out_dir.join(format!("{}-{}.o", index, row.name));
        let mut command = build.get_compiler().to_command();
        command
            .arg("-c")
            .arg(src.join(&row.file))
            .arg("-o")
            .arg(&object);
        let line = format!("{:?}", command);
        let child = command
            .spawn()
            .unwrap_or_else(|e| fail(&format!("cannot run the C++ compiler ({}): {}", e, line)));
        jobs.push((child, line));
        archive.object(&object);
    }
    for (mut child, line) in jobs {
        match child.wait() {
            Ok(status) if status.success() => {}
            _ => fail(&format!("the C++ compiler failed: {}", line)),
        }
    }
    archive.compile("exp2f");
}
