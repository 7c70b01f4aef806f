// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// The crate built for wasm32 (examples/wasm_digest.rs) under node: the
// module imports nothing, and exp2f and exp2f_slice give the committed
// sample digests; with the model's digest file, all 2^32 patterns too,
// chunk by chunk on worker threads, one per core.
//
//   node ci/wasm_check.mjs MODULE.wasm tests/data/sample_digests.h [tests/data/exp2f_model.digest]
import { readFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { Worker, isMainThread, parentPort, workerData } from "node:worker_threads";

const forms = ["exp2f", "exp2f_slice"];
const hex = (v, n) => v.toString(16).padStart(n, "0");

function instantiate(bytes) {
  const module = new WebAssembly.Module(bytes);
  const imports = WebAssembly.Module.imports(module);
  if (imports.length) throw new Error(`the module imports ${imports.map((i) => `${i.module}.${i.name}`).join(", ")}`);
  const { digest } = new WebAssembly.Instance(module, {}).exports;
  // digest returns a u64 as a signed BigInt.
  return (first, count, stride, form) => BigInt.asUintN(64, digest(first, count, stride, form));
}

if (!isMainThread) {
  const digest = instantiate(workerData.bytes);
  const out = [];
  for (let c = workerData.index; c < 4096; c += workerData.workers)
    out.push([c, forms.map((_, form) => digest(c << 20 >>> 0, 1 << 20, 1, form))]);
  parentPort.postMessage(out);
} else {
  const [wasmPath, samplesPath, modelPath] = process.argv.slice(2);
  if (!samplesPath || process.argv.length > 5) {
    console.error("usage: node wasm_check.mjs MODULE.wasm SAMPLE_DIGESTS.h [MODEL.digest]");
    process.exit(2);
  }
  const bytes = readFileSync(wasmPath);
  const digest = instantiate(bytes);
  let failures = 0;
  const rows = [...readFileSync(samplesPath, "utf8").matchAll(/\{"([^"]*)", (0x[0-9A-Fa-f]+), (\d+), (\d+), (0x[0-9a-f]+)\}/g)];
  if (!rows.length) throw new Error(`${samplesPath}: no samples`);
  for (const [, what, first, count, stride, want] of rows)
    forms.forEach((name, form) => {
      const got = digest(Number(first), Number(count), Number(stride), form);
      if (got !== BigInt(want)) {
        console.log(`${name} on ${what}: digest ${hex(got, 16)}, expected ${want.slice(2)}`);
        ++failures;
      }
    });
  console.log(`${rows.length} samples through ${forms.join(" and ")}: ${failures ? "FAILED" : "ok"}`);
  if (modelPath) {
    const expected = [];
    for (const line of readFileSync(modelPath, "utf8").split("\n")) {
      const m = /^(\d+) ([0-9a-f]{16})$/.exec(line);
      if (m) expected[Number(m[1])] = BigInt("0x" + m[2]);
    }
    if (expected.length !== 4096) throw new Error(`${modelPath}: ${expected.length} chunks`);
    const workers = availableParallelism();
    const start = Date.now();
    const results = await Promise.all(
      Array.from({ length: workers }, (_, index) =>
        new Promise((resolve, reject) => {
          const w = new Worker(new URL(import.meta.url), { workerData: { bytes, index, workers } });
          w.on("message", resolve);
          w.on("error", reject);
        })),
    );
    const bad = forms.map(() => []);
    for (const [c, digests] of results.flat())
      digests.forEach((d, form) => { if (d !== expected[c]) bad[form].push(c); });
    forms.forEach((name, form) => {
      if (bad[form].length) {
        const c = bad[form][0];
        console.log(`${name}: ${bad[form].length} of 4096 chunks differ; the first: chunk ${c}, patterns 0x${hex(c << 20 >>> 0, 8)} to 0x${hex(((c << 20) | 0xfffff) >>> 0, 8)}`);
        ++failures;
      }
    });
    console.log(`all 2^32 patterns through ${forms.join(" and ")} on ${workers} threads in ${((Date.now() - start) / 1000).toFixed(1)} s: ${bad.some((b) => b.length) ? "FAILED" : "ok"}`);
  }
  process.exit(failures ? 1 : 0);
}
