// node test_exp2f_module.mjs FOLDER SAMPLE_DIGESTS_H [MODEL_DIGEST]
//
// The JavaScript module as a user gets it (FOLDER holds exp2f.mjs and
// exp2f.wasm, nothing else): the WebAssembly module imports nothing; exp2f
// and exp2fArray give the reference model's committed digests over the
// portable test's sample (tests/data/sample_digests.h), each on its own;
// a few results are pinned as numbers, among them one where this library
// and a correctly rounded exp2f differ; exp2fArray keeps argument bits a
// number cannot carry, refuses what is not a Float32Array, and takes empty
// and large arrays.  With MODEL_DIGEST (tests/data/exp2f_model.digest),
// exp2fArray over all 2^32 patterns against every chunk's digest, on
// worker threads.
// Prints one line per check; exits 1 if any fails, 2 on bad arguments.
import { readFileSync, readdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import process from "node:process";
import { pathToFileURL } from "node:url";
import { isMainThread, parentPort, Worker, workerData } from "node:worker_threads";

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

// FNV-1a-64 over 32-bit words, NaNs folded to 0x7fc00000 (model/digest.h),
// on the two 32-bit halves of the state: the prime is 2^40 + 0x1b3.
function digest(words, h = { hi: 0xcbf29ce4, lo: 0x84222325 }) {
    let { hi, lo } = h;
    for (let i = 0; i < words.length; i++) {
        let w = words[i];
        if ((w & 0x7fffffff) > 0x7f800000) w = 0x7fc00000;
        lo = (lo ^ w) >>> 0;
        const t = lo * 0x1b3;
        hi = (Math.imul(hi, 0x1b3) + Math.floor(t / 4294967296) + (lo << 8)) >>> 0;
        lo = t >>> 0;
    }
    return { hi, lo };
}
const digestHex = (d) => d.hi.toString(16).padStart(8, "0") + d.lo.toString(16).padStart(8, "0");

// A worker: the digests of chunks first, first + step, ... against the
// model's; posts the indices of the chunks that differ.
if (!isMainThread) {
    const { exp2fArray } = await import(pathToFileURL(path.join(workerData.folder, "exp2f.mjs")).href);
    const size = 1 << 20;
    const patterns = new Uint32Array(size);
    const xs = new Float32Array(patterns.buffer);
    const wrong = [];
    for (let c = workerData.first; c < 4096; c += workerData.step) {
        for (let i = 0; i < size; i++) patterns[i] = c * size + i;
        if (digestHex(digest(new Uint32Array(exp2fArray(xs).buffer))) !== workerData.model[c]) wrong.push(c);
    }
    parentPort.postMessage(wrong);
    process.exit(0);
}

const files = readdirSync(folder).sort();
check(files.join(" ") === "exp2f.mjs exp2f.wasm", `${folder} holds exp2f.mjs and exp2f.wasm alone (${files.join(" ")})`);
const wasmModule = new WebAssembly.Module(readFileSync(path.join(folder, "exp2f.wasm")));
const imports = WebAssembly.Module.imports(wasmModule).map((i) => `${i.module}.${i.name}`);
check(imports.length === 0, `exp2f.wasm imports nothing (${imports.join(" ") || "none"})`);

const { exp2f, exp2fArray } = await import(pathToFileURL(path.join(folder, "exp2f.mjs")).href);

// The committed sample digests, as the C header spells them.
const samples = [...readFileSync(samplesFile, "utf8").matchAll(
    /\{"([^"]+)", 0x([0-9A-Fa-f]+), (\d+), (\d+), 0x([0-9a-f]{16})\}/g)].map((m) => ({
    what: m[1], first: parseInt(m[2], 16), count: Number(m[3]), stride: Number(m[4]), digest: m[5],
}));
check(samples.length >= 10, `${samplesFile}: ${samples.length} samples`);
for (const s of samples) {
    const patterns = new Uint32Array(s.count);
    for (let i = 0; i < s.count; i++) patterns[i] = (s.first + i * s.stride) >>> 0;
    const xs = new Float32Array(patterns.buffer);
    const batch = digestHex(digest(new Uint32Array(exp2fArray(xs).buffer)));
    const one = new Float32Array(s.count);
    for (let i = 0; i < s.count; i++) one[i] = exp2f(xs[i]);
    const scalar = digestHex(digest(new Uint32Array(one.buffer)));
    check(batch === s.digest && scalar === s.digest,
          `${s.what}: exp2fArray ${batch}, exp2f ${scalar}, the model's ${s.digest}`);
}

// Results as numbers.  0x1.4fab5ep-3 is an argument on which this library
// (0x3f8f6665) and a correctly rounded exp2f (0x3f8f6666) differ.
const pinned = [
    [0.5, 0x3fb504f3], [-1, 0x3f000000], [floatOf(0x3e27d5af), 0x3f8f6665], [-149.5, 0x00000001],
    [128, 0x7f800000], [-150, 0x00000000], [-Infinity, 0x00000000], [Infinity, 0x7f800000],
    [3.14159265, 0x410d331d], // rounded to binary32 on the way in
];
for (const [x, want] of pinned) {
    const got = bitsOf(exp2f(x));
    check(got === want, `exp2f(${x}) = ${hex(got)}, want ${hex(want)}`);
}
check(Number.isNaN(exp2f(NaN)), "exp2f(NaN) is NaN");

// A signalling NaN reaches the library through exp2fArray (a number would
// arrive quiet) and comes back a quiet NaN.
const nanOut = new Uint32Array(exp2fArray(new Float32Array(Uint32Array.of(0x7fa00000, 0x3f000000).buffer)).buffer);
check((nanOut[0] & 0x7fc00000) === 0x7fc00000 && nanOut[1] === 0x3fb504f3,
      `exp2fArray of a signalling NaN and 0.5: ${hex(nanOut[0])} ${hex(nanOut[1])}`);
const empty = exp2fArray(new Float32Array(0));
check(empty instanceof Float32Array && empty.length === 0, "exp2fArray of an empty array is an empty Float32Array");
const input = Float32Array.of(1, 2, 3);
const output = exp2fArray(input);
check(output !== input && input[2] === 3 && output[2] === 8, "exp2fArray returns a new array and leaves its argument alone");
for (const bad of [[1, 2], new Float64Array(2), 0.5]) {
    let threw = false;
    try { exp2fArray(bad); } catch (e) { threw = e instanceof TypeError; }
    check(threw, `exp2fArray(${Object.prototype.toString.call(bad)}) throws a TypeError`);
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
    const wrong = parts.flat().sort((a, b) => a - b);
    check(wrong.length === 0, `exp2fArray over all 2^32 patterns (${threads} threads): ${wrong.length} of 4096 chunks differ from the model's` +
          (wrong.length ? ` (first: chunk ${wrong[0]}, patterns from ${hex(wrong[0] * 2 ** 20)})` : ""));
}

console.log(failures ? `FAILED: ${failures} failed` : "PASSED");
process.exitCode = failures ? 1 : 0;
