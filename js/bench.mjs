// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// node bench.mjs [FOLDER] [N]: nanoseconds per element of exp2fArray (with
// an output array, and without), of exp2f in a loop, and of a
// Math.fround(Math.pow(2, x)) loop, over N (default 10^6) arguments spread
// over [-150, 128], for the SIMD128 and the portable module; and the ratio
// of the Math.pow loop's time to each.  Each figure is measured in a Node
// process of its own (so that no loop is compiled for another's functions):
// the best of 15 repetitions after half a second of warm-up, when the
// engine's optimising compilers have taken over.  FOLDER is the package
// folder (build/wasm32/exp2f-js).  Pin it to one core (taskset -c CORE).
import { execFileSync } from "node:child_process";
import path from "node:path";
import process from "node:process";
import { fileURLToPath, pathToFileURL } from "node:url";

const [folder = path.dirname(fileURLToPath(import.meta.url)), count = "1000000", variant, row] = process.argv.slice(2);
const n = Number(count);
if (!Number.isInteger(n) || n <= 0) {
    process.stderr.write("bench.mjs: usage: node bench.mjs [FOLDER] [N], N a positive integer\n");
    process.exit(2);
}
const rows = ["exp2fArray(xs, out)", "exp2fArray(xs)", "exp2f loop"];

if (variant === undefined) {
    const one = (...args) => Number(execFileSync(process.execPath, [fileURLToPath(import.meta.url), folder, count, ...args], { encoding: "utf8" }));
    const pow = one("pow", "0");
    console.log(`Node ${process.version}, ${n} elements; Math.pow(2, x) loop: ${pow.toFixed(2)} ns/element`);
    for (const v of ["simd128", "portable"]) {
        for (let r = 0; r < rows.length; r++) {
            const t = one(v, String(r));
            console.log(`${v.padEnd(8)}  ${rows[r].padEnd(20)} ${t.toFixed(2).padStart(6)} ns/element  ${(pow / t).toFixed(1).padStart(5)}x Math.pow`);
        }
    }
    process.exit(0);
}

const xs = new Float32Array(n);
for (let i = 0; i < n; i++) xs[i] = -150 + (278 * ((i * 0x9e3779b1) >>> 0)) / 2 ** 32;
const out = new Float32Array(n);
let sink = 0;
let f;
if (variant === "pow") {
    f = () => { for (let i = 0; i < n; i++) out[i] = Math.fround(Math.pow(2, xs[i])); };
} else {
    const { load } = await import(pathToFileURL(path.join(folder, "load.mjs")).href);
    const { exp2f, exp2fArray } = await load({ simd: variant === "simd128" });
    f = [() => { exp2fArray(xs, out); },
         () => { sink += exp2fArray(xs)[0]; },
         () => { for (let i = 0; i < n; i++) out[i] = exp2f(xs[i]); }][Number(row)];
}
for (const t0 = Date.now(); Date.now() - t0 < 500;) f();
let best = Infinity;
for (let r = 0; r < 15; r++) {
    const t0 = process.hrtime.bigint();
    f();
    best = Math.min(best, Number(process.hrtime.bigint() - t0));
}
process.stdout.write(`${best / n}${Number.isNaN(sink + out[0]) ? " " : ""}\n`);
