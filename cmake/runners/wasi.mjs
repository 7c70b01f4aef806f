// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// wasi.mjs PROGRAM.wasm ARGS...: runs a WASI command module (a test
// program built by the wasm32 toolchain) under Node's WASI, with the
// arguments given and no access to the file system, and exits with the
// program's exit status.  The wasm32 toolchain's CMAKE_CROSSCOMPILING_EMULATOR,
// which runs it with --experimental-wasi-unstable-preview1 (needed by older
// Node versions, accepted by newer ones).
import { readFile } from "node:fs/promises";
import process from "node:process";

// Node prints an experimental-feature warning on first use of node:wasi;
// it says nothing about the program, so it is left out of the test output.
process.removeAllListeners("warning");
const { WASI } = await import("node:wasi");

const [program, ...args] = process.argv.slice(2);
if (!program) {
    process.stderr.write("wasi.mjs: usage: node wasi.mjs PROGRAM.wasm [ARGS...]\n");
    process.exit(2);
}
let bytes;
try {
    bytes = await readFile(program);
} catch (e) {
    process.stderr.write(`wasi.mjs: cannot read ${program}: ${e.message}\n`);
    process.exit(2);
}
// `version` is required from Node 20 on and ignored before; wasiImport is
// the preview1 interface in every version.
const wasi = new WASI({ version: "preview1", args: [program, ...args], env: {}, returnOnExit: true });
const module = await WebAssembly.compile(bytes);
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
process.exitCode = wasi.start(instance);
