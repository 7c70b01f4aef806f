// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// node test_package.mjs TARBALL: the npm package as a user installs it.  The
// tarball holds the MIT License as LICENSE, package.json says "MIT" and
// "sideEffects": false, and no file has the execute bit.  In a scratch
// project, `npm install ./exp2f-VERSION.tgz` (offline, with a cache of its
// own), then: an ES module imports the convenience form, the loader and
// exp2f/inline; a CommonJS module requires the package, calls exp2f and
// loads it; `tsc --strict` type-checks a usage file of each kind against the
// package's declarations (module nodenext), among them an out that may be
// undefined, and bundlers/usage.ts under moduleResolution node (node10) and
// node16, and refuses one that passes a Float64Array.  npm and tsc are found
// on PATH, or named by the NPM and TSC environment variables.
// Prints one line per check; exits 1 if any fails, 2 on bad arguments.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import process from "node:process";
import { fileURLToPath } from "node:url";
import { gunzipSync } from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));
const [tarball] = process.argv.slice(2);
if (!tarball) {
    process.stderr.write("test_package.mjs: usage: node test_package.mjs TARBALL\n");
    process.exit(2);
}
let failures = 0;
function check(ok, what) {
    console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
    if (!ok) failures++;
}
// The command's output, or the first line of its complaint as a failure.
function run(what, program, args, cwd) {
    try {
        return { ok: true, out: execFileSync(program, args, { cwd, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"],
                                                               env: { ...process.env, npm_config_cache: path.join(cwd, ".npm-cache"),
                                                                      npm_config_update_notifier: "false" } }) };
    } catch (e) {
        const detail = `${e.stdout ?? ""}${e.stderr ?? ""}`.trim().split("\n").filter(Boolean).slice(0, 4).join(" | ") || e.message;
        return { ok: false, out: `${what}: ${detail}` };
    }
}

// The tarball's entries, from the headers of its 512-byte blocks: name
// (with the ustar prefix) and mode.
function entries(file) {
    const tar = gunzipSync(readFileSync(file));
    const text = (at, length) => tar.toString("latin1", at, at + length).replace(/\0.*$/s, "");
    const list = [];
    for (let at = 0; at + 512 <= tar.length && tar[at] !== 0;) {
        const size = parseInt(text(at + 124, 12), 8);
        const prefix = text(at + 345, 155);
        list.push({ name: (prefix ? prefix + "/" : "") + text(at, 100), mode: parseInt(text(at + 100, 8), 8), data: tar.subarray(at + 512, at + 512 + size) });
        at += 512 + Math.ceil(size / 512) * 512;
    }
    return list;
}
{
    const list = entries(tarball);
    const executable = list.filter((e) => e.mode & 0o111).map((e) => `${e.name} ${e.mode.toString(8)}`);
    check(executable.length === 0, `no file of the tarball has the execute bit${executable.length ? ": " + executable.join(", ") : ""}`);
    const license = list.find((e) => e.name === "package/LICENSE");
    check(license !== undefined && license.data.toString().startsWith("MIT License"), "the tarball holds LICENSE, the MIT License");
    const manifest = JSON.parse(list.find((e) => e.name === "package/package.json")?.data ?? "{}");
    check(manifest.license === "MIT" && manifest.sideEffects === false,
          `package.json: license ${JSON.stringify(manifest.license)}, sideEffects ${JSON.stringify(manifest.sideEffects)}`);
}

const scratch = mkdtempSync(path.join(os.tmpdir(), "exp2f-package-"));
try {
    const local = path.join(scratch, path.basename(tarball));
    copyFileSync(tarball, local);
    writeFileSync(path.join(scratch, "package.json"), JSON.stringify({ name: "scratch", private: true, type: "module" }));
    const npm = process.env.NPM || "npm";
    const install = run("npm install", npm, ["install", "--offline", "--no-audit", "--no-fund", "--ignore-scripts", `./${path.basename(tarball)}`], scratch);
    check(install.ok, `npm install ./${path.basename(tarball)}${install.ok ? "" : ": " + install.out}`);

    writeFileSync(path.join(scratch, "esm.mjs"), `
import { exp2f, exp2fArray, load, simd } from "exp2f";
import { load as load2 } from "exp2f/load";
import * as inline from "exp2f/inline";
const loaded = await load2({ simd: false });
const out = new Float32Array(2);
const bits = (x) => new Uint32Array(Float32Array.of(x).buffer)[0].toString(16);
console.log([bits(exp2f(0.5)), exp2fArray(Float32Array.of(1, -1), out) === out, out.join(","),
             bits(loaded.exp2f(0.5)), loaded.simd, simd, load === load2, bits(inline.exp2f(0.5))].join(" "));
`);
    const esm = run("node esm.mjs", process.execPath, ["esm.mjs"], scratch);
    check(esm.ok && esm.out.trim() === "3fb504f3 true 2,0.5 3fb504f3 false true true 3fb504f3", `ES module imports exp2f, exp2f/load and exp2f/inline: ${esm.out.trim()}`);

    writeFileSync(path.join(scratch, "cjs.cjs"), `
const { exp2f: ready, load } = require("exp2f");
load().then(({ exp2f, exp2fArray }) => console.log(ready(2), exp2f(-1), exp2fArray(Float32Array.of(3))[0]));
`);
    const cjs = run("node cjs.cjs", process.execPath, ["cjs.cjs"], scratch);
    check(cjs.ok && cjs.out.trim() === "4 0.5 8", `CommonJS requires exp2f, calls it and loads it: ${cjs.out.trim()}`);

    const tsc = process.env.TSC || "tsc";
    const tsconfig = (files) => JSON.stringify({ compilerOptions: { strict: true, noEmit: true, module: "nodenext", moduleResolution: "nodenext",
                                                                    target: "es2022", lib: ["es2022"], types: [] }, files });
    writeFileSync(path.join(scratch, "usage.mts"), `
import { exp2f, exp2fArray, load, type Exp2f } from "exp2f";
import { initSync, load as loadExplicit, simdSupported } from "exp2f/load";
const y: number = exp2f(0.5);
const out: Float32Array = exp2fArray(new Float32Array(4), new Float32Array(4));
const fresh: Float32Array = exp2fArray(new Float32Array(4));
const loaded: Exp2f = await loadExplicit({ simd: simdSupported(), wasm: new Uint8Array(0) });
const maybe: Float32Array | undefined = Math.random() < 0.5 ? new Float32Array(4) : undefined;
const either: Float32Array = exp2fArray(new Float32Array(4), maybe);
const now: Exp2f = initSync(new Uint8Array(0), { simd: false });
const simd: boolean = (await load()).simd && loaded.simd;
export { y, out, fresh, simd, either, now };
`);
    writeFileSync(path.join(scratch, "usage.cts"), `
import exp2f = require("exp2f");
export async function twice(xs: Float32Array): Promise<Float32Array> {
    const { exp2fArray } = await exp2f.load({ simd: false });
    return exp2fArray(xs, exp2f.exp2f(0) === 1 ? xs : undefined);
}
`);
    writeFileSync(path.join(scratch, "tsconfig.json"), tsconfig(["usage.mts", "usage.cts"]));
    const types = run("tsc --strict", tsc, ["-p", "tsconfig.json"], scratch);
    check(types.ok, `tsc --strict type-checks usage.mts and usage.cts against the package's declarations${types.ok ? "" : ": " + types.out}`);

    // The package's types under the older resolutions this tsc knows: node
    // (node10, which ignores "exports") and node16.  bundlers/usage.ts
    // expects an error where a Float64Array is passed; test_bundlers.mjs
    // checks it with TypeScript 5 under bundler resolution too.
    copyFileSync(path.join(here, "bundlers", "usage.ts"), path.join(scratch, "usage.ts"));
    for (const [resolution, module] of [["node", "commonjs"], ["node16", "node16"]]) {
        writeFileSync(path.join(scratch, "tsconfig.json"), JSON.stringify({
            compilerOptions: { strict: true, noEmit: true, module, moduleResolution: resolution, target: "es2022", lib: ["es2022"], types: [] },
            files: ["usage.ts"] }));
        const loader = run("tsc --strict", tsc, ["-p", "tsconfig.json"], scratch);
        check(loader.ok, `tsc --strict, moduleResolution ${resolution}: the types of exp2f, exp2f/load and exp2f/inline in bundlers/usage.ts${loader.ok ? "" : ": " + loader.out}`);
    }

    writeFileSync(path.join(scratch, "wrong.mts"), `
import { exp2fArray } from "exp2f";
exp2fArray(new Float64Array(4));
`);
    writeFileSync(path.join(scratch, "tsconfig.json"), tsconfig(["wrong.mts"]));
    const wrong = run("tsc --strict", tsc, ["-p", "tsconfig.json"], scratch);
    check(!wrong.ok && wrong.out.includes("Float64Array"), `tsc --strict refuses exp2fArray(new Float64Array(4))${wrong.ok ? " (it did not)" : ""}`);
} finally {
    rmSync(scratch, { recursive: true, force: true });
}
console.log(failures ? `FAILED: ${failures} failed` : "PASSED");
process.exitCode = failures ? 1 : 0;
