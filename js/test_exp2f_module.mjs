// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// node test_exp2f_module.mjs FOLDER SAMPLE_DIGESTS_H [MODEL_DIGEST]
//
// The npm package's folder as npm packs it (FOLDER: package.json, README.md,
// LICENSE, the modules, the declarations and both .wasm files): the
// WebAssembly modules import nothing, export the same names and have a
// memory that cannot grow; each instance (load()'s SIMD128 and portable,
// inline.mjs, exp2f.cjs, initSync's of a module and of bytes) gives the
// reference model's committed digests over the portable test's sample
// (tests/data/sample_digests.h) in exp2f and exp2fArray; a few results are
// pinned as numbers, among them one where this library and a correctly
// rounded exp2f differ; exp2fArray keeps argument bits a number cannot
// carry, writes into a caller's array (the argument itself, overlapping
// views, views of one shared memory through two SharedArrayBuffer objects,
// another realm's arrays, several chunks), and refuses bad arguments
// without writing; load() and initSync take bytes (shared ones too) and
// modules and refuse what is neither with their own messages.  With
// MODEL_DIGEST (tests/data/exp2f_model.digest), all 2^32 patterns on worker
// threads: the SIMD128 module's exp2fArray against every chunk's digest, and
// the portable module's equal to it, pattern for pattern.
// Prints one line per check; exits 1 if any fails, 2 on bad arguments.
import { readFileSync, readdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import process from "node:process";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
import vm from "node:vm";
import { isMainThread, parentPort, Worker, workerData } from "node:worker_threads";

import { digest } from "./browser/checks.mjs";  // the committed digests' FNV-1a-64, as 16 hex digits

const [folder, samplesFile, modelFile] = process.argv.slice(2);
if (isMainThread && (!folder || !samplesFile)) {
    process.stderr.write("test_exp2f_module.mjs: usage: node test_exp2f_module.mjs FOLDER SAMPLE_DIGESTS_H [MODEL_DIGEST]\n");
    process.exit(2);
}

let failures = 0;
function check(ok, what) {
    console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
    if (!ok) failures++;
}
const hex = (b) => "0x" + (b >>> 0).toString(16).padStart(8, "0");
const bitsOf = (x) => new Uint32Array(Float32Array.of(x).buffer)[0];
const floatOf = (b) => new Float32Array(Uint32Array.of(b).buffer)[0];

// A worker: the digests of chunks first, first + step, ... against the
// model's; posts the indices of the chunks that differ.
if (!isMainThread) {
    const { load } = await import(pathToFileURL(path.join(workerData.folder, "load.mjs")).href);
    const simd = await load({ simd: true });
    const scalar = await load({ simd: false });
    const size = 1 << 20;
    const patterns = new Uint32Array(size);
    const xs = new Float32Array(patterns.buffer);
    const ys = new Float32Array(size), ysScalar = new Float32Array(size);
    const words = new Uint32Array(ys.buffer), wordsScalar = new Uint32Array(ysScalar.buffer);
    const wrong = [], unequal = [];
    for (let c = workerData.first; c < 4096; c += workerData.step) {
        for (let i = 0; i < size; i++) patterns[i] = c * size + i;
        simd.exp2fArray(xs, ys);
        scalar.exp2fArray(xs, ysScalar);
        if (digest(words) !== workerData.model[c]) wrong.push(c);
        for (let i = 0; i < size; i++) {
            // Equal bits, or NaNs both (WebAssembly leaves NaN payloads to the engine).
            if (words[i] !== wordsScalar[i] && !(ys[i] !== ys[i] && ysScalar[i] !== ysScalar[i])) {
                unequal.push(c);
                break;
            }
        }
    }
    parentPort.postMessage({ wrong, unequal });
    process.exit(0);
}

const packageFiles = ["LICENSE", "README.md", "core.mjs", "exp2f-simd.wasm", "exp2f.cjs", "exp2f.d.cts", "exp2f.d.mts", "exp2f.mjs",
                      "exp2f.wasm", "inline.d.mts", "inline.d.ts", "inline.mjs", "load.d.mts", "load.d.ts", "load.mjs", "package.json"];
const files = readdirSync(folder).sort();
check(files.join(" ") === packageFiles.join(" "), `${folder} holds the package's files alone (${files.join(" ")})`);
const manifest = JSON.parse(readFileSync(path.join(folder, "package.json"), "utf8"));
check([...manifest.files, "LICENSE", "README.md", "package.json"].sort().join(" ") === packageFiles.join(" "),
      `package.json's files list the package's files (${manifest.files.join(" ")})`);
for (const name of ["exp2f.wasm", "exp2f-simd.wasm"]) {
    const wasmModule = new WebAssembly.Module(readFileSync(path.join(folder, name)));
    const imports = WebAssembly.Module.imports(wasmModule).map((i) => `${i.module}.${i.name}`);
    const exports = WebAssembly.Module.exports(wasmModule).map((e) => e.name).sort();
    check(imports.length === 0 && exports.join(" ") === "__heap_base exp2f exp2f_array memory",
          `${name} imports nothing (${imports.join(" ") || "none"}) and exports ${exports.join(" ")}`);
    const { memory } = new WebAssembly.Instance(wasmModule, {}).exports;
    let grew = true;
    try { memory.grow(1); } catch (e) { grew = !(e instanceof RangeError); }
    check(!grew && memory.buffer.byteLength === 131072, `${name}: its memory of ${memory.buffer.byteLength} bytes cannot grow`);
}

const main = await import(pathToFileURL(path.join(folder, "exp2f.mjs")).href);
const { load, simdSupported } = await import(pathToFileURL(path.join(folder, "load.mjs")).href);
check(simdSupported() && main.simd === true, `this engine validates SIMD128 (${simdSupported()}) and exp2f.mjs chose it (${main.simd})`);
const variants = [["simd128", await load({ simd: true })], ["portable", await load({ simd: false })]];
check(variants[0][1].simd === true && variants[1][1].simd === false, "load({ simd }) gives the module asked for");
// The entries that carry the modules' bytes, ready on import or require, and
// initSync of the packaged files as a compiled module and as bytes.
const inline = await import(pathToFileURL(path.join(folder, "inline.mjs")).href);
const cjs = createRequire(import.meta.url)(path.resolve(folder, "exp2f.cjs"));
const portableBytes = readFileSync(path.join(folder, "exp2f.wasm"));
variants.push(["inline.mjs", inline], ["exp2f.cjs", cjs],
              ["initSync(a WebAssembly.Module)", inline.initSync(new WebAssembly.Module(readFileSync(path.join(folder, "exp2f-simd.wasm"))), { simd: true })],
              ["exp2f.cjs initSync(bytes)", cjs.initSync(portableBytes)]);
check(inline.simd && cjs.simd && variants[4][1].simd && !variants[5][1].simd,
      `inline.mjs and exp2f.cjs chose the SIMD128 module (${inline.simd}, ${cjs.simd}); initSync's simd is what the caller says`);

// The committed sample digests, as the C header spells them.
const samples = [...readFileSync(samplesFile, "utf8").matchAll(
    /\{"([^"]+)", 0x([0-9A-Fa-f]+), (\d+), (\d+), 0x([0-9a-f]{16})\}/g)].map((m) => ({
    what: m[1], first: parseInt(m[2], 16), count: Number(m[3]), stride: Number(m[4]), digest: m[5],
}));
check(samples.length >= 10, `${samplesFile}: ${samples.length} samples`);
for (const [name, { exp2f, exp2fArray }] of variants) {
    const wrong = [];
    for (const s of samples) {
        const patterns = new Uint32Array(s.count);
        for (let i = 0; i < s.count; i++) patterns[i] = (s.first + i * s.stride) >>> 0;
        const xs = new Float32Array(patterns.buffer);
        const batch = digest(new Uint32Array(exp2fArray(xs).buffer));
        const one = new Float32Array(s.count);
        for (let i = 0; i < s.count; i++) one[i] = exp2f(xs[i]);
        const scalar = digest(new Uint32Array(one.buffer));
        if (batch !== s.digest || scalar !== s.digest) wrong.push(`${s.what}: exp2fArray ${batch}, exp2f ${scalar}, the model's ${s.digest}`);
    }
    check(wrong.length === 0, `${name}: exp2fArray and exp2f give the model's digests on the ${samples.length} samples${wrong.length ? "; " + wrong.join("; ") : ""}`);
}

// Results as numbers.  0x1.4fab5ep-3 is an argument on which this library
// (0x3f8f6665) and a correctly rounded exp2f (0x3f8f6666) differ.
const pinned = [
    [0.5, 0x3fb504f3], [-1, 0x3f000000], [floatOf(0x3e27d5af), 0x3f8f6665], [-149.5, 0x00000001],
    [128, 0x7f800000], [-150, 0x00000000], [-Infinity, 0x00000000], [Infinity, 0x7f800000],
    [3.14159265, 0x410d331d], // rounded to binary32 on the way in
];
for (const [x, want] of pinned) {
    const got = bitsOf(main.exp2f(x));
    check(got === want, `exp2f(${x}) = ${hex(got)}, want ${hex(want)}`);
}
check(Number.isNaN(main.exp2f(NaN)), "exp2f(NaN) is NaN");

const { exp2fArray } = main;
const bitsArray = (...b) => new Float32Array(Uint32Array.of(...b).buffer);
const hexes = (a) => [...new Uint32Array(a.buffer, a.byteOffset, a.length)].map(hex).join(" ");
// A signalling NaN reaches the library through exp2fArray (a number would
// arrive quiet) and comes back a quiet NaN, in either module.
for (const [name, v] of variants) {
    const nanOut = new Uint32Array(v.exp2fArray(bitsArray(0x7fa00000, 0x3f000000)).buffer);
    check((nanOut[0] & 0x7fc00000) === 0x7fc00000 && nanOut[1] === 0x3fb504f3,
          `${name}: exp2fArray of a signalling NaN and 0.5: ${hex(nanOut[0])} ${hex(nanOut[1])}`);
}
const empty = exp2fArray(new Float32Array(0));
check(empty instanceof Float32Array && empty.length === 0, "exp2fArray of an empty array is an empty Float32Array");
const input = Float32Array.of(1, 2, 3);
const output = exp2fArray(input);
check(output !== input && input[2] === 3 && output[2] === 8, "exp2fArray without out returns a new array and leaves its argument alone");

// Into a caller's array: out itself is returned; xs as out; views that
// overlap either way (out ahead of xs is computed from the end); arrays of
// another realm; several chunks of 16384 and a tail, at an odd offset.
{
    const n = 3 * 16384 + 5;
    const buffer = new ArrayBuffer(4 * (n + 8));
    const patterns = new Uint32Array(buffer, 4, n);
    for (let i = 0; i < n; i++) patterns[i] = (0xc3200000 + i * 0x9e3779b) >>> 0;  // NaNs, infinities and every range
    const xs = new Float32Array(buffer, 4, n);
    const want = new Float32Array(n);
    for (let i = 0; i < n; i++) want[i] = main.exp2f(xs[i]);
    const wantHex = hexes(want);
    const copyAt = (shift) => {
        const b = new Float32Array(n + 8);
        b.set(xs, 4 + shift);
        return [new Float32Array(b.buffer, 16 + 4 * shift, n), new Float32Array(b.buffer, 16, n)];
    };
    const cases = [
        ["a separate out", () => { const out = new Float32Array(n); return [exp2fArray(xs, out) === out, out]; }],
        ["xs as out", () => { const a = xs.slice(); return [exp2fArray(a, a) === a, a]; }],
        ["out 3 elements ahead of xs", () => { const [a, out] = copyAt(-3); return [exp2fArray(a, out) === out, out]; }],
        ["out 3 elements behind xs", () => { const [a, out] = copyAt(3); return [exp2fArray(a, out) === out, out]; }],
        ["out on a shared WebAssembly.Memory's buffer after grow(0), 1000 elements ahead of xs on its buffer before", () => {
            const memory = new WebAssembly.Memory({ initial: Math.ceil(4 * (n + 1000) / 65536), maximum: 64, shared: true });
            const before = memory.buffer;
            memory.grow(0);
            const a = new Float32Array(before, 0, n), out = new Float32Array(memory.buffer, 4000, n);
            a.set(xs);
            return [exp2fArray(a, out) === out && memory.buffer !== before, out];
        }],
        ["arrays of another realm", () => {
            const realm = vm.createContext({});
            const a = vm.runInContext(`new Float32Array(${n})`, realm);
            const out = vm.runInContext(`new Float32Array(${n})`, realm);
            a.set(xs);
            return [exp2fArray(a, out) === out && !(out instanceof Float32Array), out];
        }],
    ];
    for (const [name, run] of cases) {
        const [same, out] = run();
        check(same && hexes(out) === wantHex, `exp2fArray into ${name} (${n} elements): out returned ${same}, exp2f's bits ${hexes(out) === wantHex}`);
    }
    // Two SharedArrayBuffer objects over one memory, out 1000 elements
    // ahead of xs, every argument 1.
    const s1 = new SharedArrayBuffer(4 * 41000), s2 = structuredClone(s1);
    const ones = new Float32Array(s1, 0, 40000).fill(1), twos = new Float32Array(s2, 4000, 40000);
    exp2fArray(ones, twos);
    const notTwo = twos.filter((y) => y !== 2).length;
    check(notTwo === 0, `exp2fArray(xs, out) with out on structuredClone(xs.buffer), a SharedArrayBuffer, 1000 elements ahead: ${notTwo} of 40000 results are not 2`);
    const scalar = variants[1][1];
    const out = new Float32Array(n);
    check(hexes(scalar.exp2fArray(xs, out)) === wantHex, `portable: exp2fArray into a separate out (${n} elements)`);
}

// Refused arguments: the error's kind and message, nothing written.
{
    const xs = Float32Array.of(1, 2), out = Float32Array.of(7, 7);
    const detachedArray = new Float32Array(2);
    structuredClone(detachedArray.buffer, { transfer: [detachedArray.buffer] });
    const resizable = new ArrayBuffer(16, { maxByteLength: 16 });
    const outOfBounds = new Float32Array(resizable, 8, 2);
    resizable.resize(4);
    const realm = vm.createContext();
    // Each message, whole: it must tell what was passed from what is wanted.
    const refusals = [
        [[0.5], TypeError, "xs must be a Float32Array, not the number 0.5"],
        [["1,2"], TypeError, "xs must be a Float32Array, not a string"],
        [[null], TypeError, "xs must be a Float32Array, not null"],
        [[], TypeError, "xs must be a Float32Array, not undefined"],
        [[[1, 2]], TypeError, "xs must be a Float32Array, not an Array"],
        [[{ 0: 1, length: 1 }], TypeError, "xs must be a Float32Array, not a plain Object"],
        [[vm.runInContext("({})", realm)], TypeError, "xs must be a Float32Array, not a plain Object", "another realm's"],
        [[new Float64Array(2)], TypeError, "xs must be a Float32Array, not a Float64Array"],
        [[new Int32Array(2)], TypeError, "xs must be a Float32Array, not an Int32Array"],
        [[new Uint32Array(2)], TypeError, "xs must be a Float32Array, not a Uint32Array"],
        [[xs.buffer], TypeError, "xs must be a Float32Array, not an ArrayBuffer"],
        [[new DataView(new ArrayBuffer(8))], TypeError, "xs must be a Float32Array, not a DataView"],
        [[{ [Symbol.toStringTag]: "Float32Array" }], TypeError,
         "xs must be a Float32Array, not an object whose Symbol.toStringTag is 'Float32Array'"],
        [[Object.setPrototypeOf({}, Float32Array.prototype)], TypeError,
         "xs must be a Float32Array, not an object that inherits from Float32Array.prototype"],
        [[Object.defineProperty(new DataView(new ArrayBuffer(8)), Symbol.toStringTag, { value: "Float32Array" })], TypeError,
         "xs must be a Float32Array, not a DataView"],
        [[detachedArray], TypeError, "xs is a Float32Array whose buffer is detached"],
        [[xs, new Float64Array(2)], TypeError, "out must be a Float32Array, not a Float64Array"],
        [[xs, null], TypeError, "out must be a Float32Array, not null"],
        [[xs, detachedArray], TypeError, "out is a Float32Array whose buffer is detached"],
        [[outOfBounds], TypeError, "xs is a Float32Array out of the bounds of its buffer (a resizable ArrayBuffer shrunk below its offset)"],
        [[xs, outOfBounds], TypeError, "out is a Float32Array out of the bounds of its buffer (a resizable ArrayBuffer shrunk below its offset)"],
        [[xs, new Float32Array(3)], RangeError, "out has 3 elements and xs 2; they must be equal"],
        [[xs, out.subarray(1)], RangeError, "out has 1 elements and xs 2; they must be equal"],
    ];
    for (const [args, kind, text, note] of refusals) {
        let error;
        try { exp2fArray(...args); } catch (e) { error = e; }
        check(error instanceof kind && error.message === `exp2fArray: ${text}` && out[0] === 7 && out[1] === 7,
              `exp2fArray${note ? ` (${note})` : ""}: ${error?.name}: ${error?.message}`);
    }
    for (const [options, text] of [[{ simd: "yes" }, "options.simd"], [{ wasm: 42 }, "options.wasm"], [7, "options must be an object"],
                                   [{ wasm: "http://[" }, 'options.wasm "http://[" is not a URL']]) {
        let error;
        try { await load(options); } catch (e) { error = e; }
        check(error instanceof TypeError && error.message.includes(text), `load(${JSON.stringify(options)}): ${error?.name}: ${error?.message}`);
    }
    for (const [call, text] of [[() => inline.initSync("exp2f.wasm"), "exp2f: initSync takes the module's bytes or a WebAssembly.Module, not a string"],
                                [() => inline.initSync(portableBytes, { simd: 1 }), "exp2f: options.simd must be true, false or undefined, not the number 1"]]) {
        let error;
        try { call(); } catch (e) { error = e; }
        check(error instanceof TypeError && error.message === text, `initSync refuses: ${error?.name}: ${error?.message}`);
    }
    // A file that is not there: the loader's message, with the file's URL.
    const missing = new URL("missing.wasm", pathToFileURL(path.join(folder, "load.mjs")));
    let missingError;
    try { await load({ wasm: "missing.wasm" }); } catch (e) { missingError = e; }
    check(missingError?.message === `exp2f: cannot load ${missing.href}: ENOENT: no such file or directory`,
          `load({ wasm: "missing.wasm" }): ${missingError?.name}: ${missingError?.message}`);
    const fromBytes = await load({ wasm: readFileSync(path.join(folder, "exp2f.wasm")) });
    const fromUrl = await load({ wasm: pathToFileURL(path.join(folder, "exp2f-simd.wasm")), simd: true });
    // A string relative to the packaged files, and a data: URL as a bundler writes a small file inline.
    const fromName = await load({ wasm: "exp2f-simd.wasm", simd: true });
    const fromData = await load({ wasm: `data:application/wasm;base64,${readFileSync(path.join(folder, "exp2f.wasm")).toString("base64")}` });
    // Bytes in shared memory, which the engine refuses, are copied; a
    // compiled module is instantiated.
    const shared = new Uint8Array(new SharedArrayBuffer(portableBytes.length + 8), 8);
    shared.set(portableBytes);
    const fromShared = [await load({ wasm: shared.buffer.slice(8) }), await load({ wasm: shared })];
    const fromModule = await load({ wasm: await WebAssembly.compile(portableBytes) });
    check([...fromShared, fromModule].every((m) => bitsOf(m.exp2f(0.5)) === 0x3fb504f3 && !m.simd),
          "load({ wasm }) with a SharedArrayBuffer, a view of one and a WebAssembly.Module gives working instances");
    const works = (m) => bitsOf(m.exp2f(0.5)) === 0x3fb504f3 && bitsOf(m.exp2fArray(Float32Array.of(0.5))[0]) === 0x3fb504f3;
    check([fromBytes, fromUrl, fromName, fromData].every(works) && !fromBytes.simd && fromUrl.simd && fromName.simd && !fromData.simd,
          "load({ wasm }) with bytes, a URL, a relative string and a data: URL gives working instances, simd as the caller says");
}

if (modelFile) {
    const model = [...readFileSync(modelFile, "utf8").matchAll(/^(\d+) ([0-9a-f]{16})$/gm)].map((m) => m[2]);
    check(model.length === 4096, `${modelFile}: ${model.length} chunk digests`);
    // The 4096 chunks of 2^20 patterns, shared out among worker threads,
    // each with its own instance of the module.
    const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;  // the former from Node 18.14
    const threads = Math.max(1, Math.min(cores, 16));
    const parts = await Promise.all(Array.from({ length: threads }, (_, k) => new Promise((resolve, reject) => {
        const worker = new Worker(new URL(import.meta.url), { workerData: { folder, model, first: k, step: threads } });
        worker.once("message", resolve);
        worker.once("error", reject);
    })));
    const wrong = parts.flatMap((p) => p.wrong).sort((a, b) => a - b);
    const unequal = parts.flatMap((p) => p.unequal).sort((a, b) => a - b);
    check(wrong.length === 0, `simd128 exp2fArray over all 2^32 patterns (${threads} threads): ${wrong.length} of 4096 chunks differ from the model's` +
          (wrong.length ? ` (first: chunk ${wrong[0]}, patterns from ${hex(wrong[0] * 2 ** 20)})` : ""));
    check(unequal.length === 0, `portable exp2fArray over all 2^32 patterns: ${unequal.length} of 4096 chunks differ from simd128's` +
          (unequal.length ? ` (first: chunk ${unequal[0]}, patterns from ${hex(unequal[0] * 2 ** 20)})` : ""));
}

console.log(failures ? `FAILED: ${failures} failed` : "PASSED");
process.exitCode = failures ? 1 : 0;
