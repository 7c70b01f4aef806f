// node bench.mjs [FOLDER] [N]: nanoseconds per element of exp2fArray (with
// an output array, and without), of exp2f in a loop, and of a
// Math.fround(Math.pow(2, x)) loop, over N (default 10^6) arguments spread
// over [-150, 128], for the SIMD128 and the portable module; and the ratio
// of the Math.pow loop's time to each.  The best of 15 repetitions after
// warm-up.  Pin it to one core (taskset -c CORE) for steady figures.
import path from "node:path";
import process from "node:process";
import { pathToFileURL } from "node:url";

const folder = process.argv[2] ?? path.dirname(new URL(import.meta.url).pathname);
const n = Number(process.argv[3] ?? 1e6);
if (!Number.isInteger(n) || n <= 0) {
    process.stderr.write("bench.mjs: usage: node bench.mjs [FOLDER] [N], N a positive integer\n");
    process.exit(2);
}
const { load } = await import(pathToFileURL(path.join(folder, "load.mjs")).href);

const xs = new Float32Array(n);
for (let i = 0; i < n; i++) xs[i] = -150 + (278 * ((i * 0x9e3779b1) >>> 0)) / 2 ** 32;
const out = new Float32Array(n);

function best(f) {
    for (let r = 0; r < 5; r++) f();
    let t = Infinity;
    for (let r = 0; r < 15; r++) {
        const t0 = process.hrtime.bigint();
        f();
        t = Math.min(t, Number(process.hrtime.bigint() - t0));
    }
    return t / n;
}

let sink = 0;
const pow = best(() => { for (let i = 0; i < n; i++) out[i] = Math.fround(Math.pow(2, xs[i])); sink += out[0]; });
console.log(`Node ${process.version}, ${n} elements; Math.pow(2, x) loop: ${pow.toFixed(2)} ns/element`);
for (const simd of [true, false]) {
    const { exp2f, exp2fArray } = await load({ simd });
    const rows = [
        ["exp2fArray(xs, out)", () => { exp2fArray(xs, out); }],
        ["exp2fArray(xs)", () => { sink += exp2fArray(xs)[0]; }],
        ["exp2f loop", () => { for (let i = 0; i < n; i++) out[i] = exp2f(xs[i]); }],
    ];
    for (const [what, f] of rows) {
        const t = best(f);
        console.log(`${simd ? "simd128" : "scalar "}  ${what.padEnd(20)} ${t.toFixed(2).padStart(6)} ns/element  ${(pow / t).toFixed(1).padStart(5)}x Math.pow`);
    }
}
if (Number.isNaN(sink)) console.log("");
