// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// Cargo's runner for wasm32-wasi test programs under node's WASI, with the
// file system's root preopened, so that the tests read the crate's
// tests/data by its absolute path (CARGO_MANIFEST_DIR).
//
//   CARGO_TARGET_WASM32_WASI_RUNNER="node --experimental-wasi-unstable-preview1 ci/wasi_runner.mjs"
import { readFile } from "node:fs/promises";
import process from "node:process";

process.removeAllListeners("warning");
const { WASI } = await import("node:wasi");
const [program, ...args] = process.argv.slice(2);
if (!program) {
  process.stderr.write("wasi_runner.mjs: usage: node wasi_runner.mjs PROGRAM.wasm [ARGS...]\n");
  process.exit(2);
}
const wasi = new WASI({ version: "preview1", args: [program, ...args], env: {}, preopens: { "/": "/" }, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
process.exitCode = wasi.start(instance);
