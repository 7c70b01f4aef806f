#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: the exp2f authors
# The crate's tests for ctest (rust/CMakeLists.txt), with the cargo, rustc
# and rustdoc of one toolchain's folder, offline through .cargo/config.toml.
#
#   ci/ctest.sh STEP TOOLCHAIN_BIN TARGET_DIR
#
#   api           cargo test: the API's tests, the sample digests, the doc tests
#   all-patterns  cargo test --release: the same and all 2^32 patterns
#   package       cargo package; the .crate unpacked in a scratch folder with
#                 nothing beside it, then built and tested there (release)
#   wasm32        the crate built for wasm32-unknown-unknown, without and with
#                 simd128, checked under node on all 2^32 patterns
#   wasm32-wasi   cargo test for wasm32-wasi under node's WASI
#
# Exits 77 (skipped) with its reason where the toolchain lacks the target.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: ctest.sh STEP TOOLCHAIN_BIN TARGET_DIR" >&2; exit 2; }
step=$1 bin=$2 target=$3
crate=$(cd "$(dirname "$0")/.." && pwd)
export CARGO="$bin/cargo" RUSTC="$bin/rustc" RUSTDOC="$bin/rustdoc" CARGO_TARGET_DIR="$target"
cd "$crate"
"$RUSTC" --version

has_target() {
  [ -d "$("$RUSTC" --print sysroot)/lib/rustlib/$1/lib" ] ||
    { echo "skipped: $RUSTC has no standard library for $1"; exit 77; }
}
node=$(command -v node || command -v nodejs || true)
need_node() { [ -n "$node" ] || { echo "skipped: node is not installed"; exit 77; }; }

case "$step" in
  api) "$CARGO" test ;;
  all-patterns) "$CARGO" test --release ;;
  package)
    "$CARGO" package --list --allow-dirty
    "$CARGO" package --allow-dirty --no-verify
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    tar -xzf "$target/package/exp2f-$(sed -n 's/^version = "\(.*\)"/\1/p' Cargo.toml).crate" -C "$scratch"
    mkdir "$scratch/.cargo"
    cp .cargo/config.toml "$scratch/.cargo/config.toml"
    cd "$scratch"/exp2f-*
    ls
    CARGO_TARGET_DIR="$scratch/target" "$CARGO" test --release ;;
  wasm32)
    has_target wasm32-unknown-unknown
    need_node
    for features in "" "+simd128"; do
      echo "== wasm32-unknown-unknown ${features:-(no simd128)}"
      dir="$target/wasm32${features:+-simd128}"
      RUSTFLAGS="${features:+-C target-feature=$features}" CARGO_TARGET_DIR="$dir" \
        "$CARGO" build --release --target wasm32-unknown-unknown --example wasm_digest
      "$node" ci/wasm_check.mjs "$dir/wasm32-unknown-unknown/release/examples/wasm_digest.wasm" \
        tests/data/sample_digests.h tests/data/exp2f_model.digest
    done ;;
  wasm32-wasi)
    has_target wasm32-wasi
    need_node
    CARGO_TARGET_WASM32_WASI_RUNNER="$node --experimental-wasi-unstable-preview1 $crate/ci/wasi_runner.mjs" \
      "$CARGO" test --target wasm32-wasi ;;
  *) echo "ctest.sh: unknown step $step" >&2; exit 2 ;;
esac
