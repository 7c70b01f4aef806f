// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// node test_package.mjs TARBALL: the npm package as a user installs it.  In
// a scratch project, `npm install ./exp2f-VERSION.tgz` (offline, with a
// cache of its own), then: an ES module imports the convenience form and the
// loader; a CommonJS module requires the package and loads it; `tsc
// --strict` type-checks a usage file of each kind against the package's
// declarations (module nodenext), and the loader's under moduleResolution
// node (node10) and node16, and refuses one that passes a Float64Array.  npm and tsc
// are found on PATH, or named by the NPM and TSC environment variables.
// Prints one line per check; exits 1 if any fails, 2 on bad arguments.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import process from "node:process";
import { fileURLToPath } from "node:url";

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
const loaded = await load2({ simd: false });
const out = new Float32Array(2);
const bits = (x) => new Uint32Array(Float32Array.of(x).buffer)[0].toString(16);
console.log([bits(exp2f(0.5)), exp2fArray(Float32Array.of(1, -1), out) === out, out.join(","),
             bits(loaded.exp2f(0.5)), loaded.simd, simd, load === load2].join(" "));
`);
    const esm = run("node esm.mjs", process.execPath, ["esm.mjs"], scratch);
    check(esm.ok && esm.out.trim() === "3fb504f3 true 2,0.5 3fb504f3 false true true", `ES module imports exp2f and exp2f/load: ${esm.out.trim()}`);

    writeFileSync(path.join(scratch, "cjs.cjs"), `
const { load } = require("exp2f");
load().then(({ exp2f, exp2fArray }) => console.log(exp2f(-1), exp2fArray(Float32Array.of(3))[0]));
`);
    const cjs = run("node cjs.cjs", process.execPath, ["cjs.cjs"], scratch);
    check(cjs.ok && cjs.out.trim() === "0.5 8", `CommonJS requires exp2f and loads it: ${cjs.out.trim()}`);

    const tsc = process.env.TSC || "tsc";
    const tsconfig = (files) => JSON.stringify({ compilerOptions: { strict: true, noEmit: true, module: "nodenext", moduleResolution: "nodenext",
                                                                    target: "es2022", lib: ["es2022"], types: [] }, files });
    writeFileSync(path.join(scratch, "usage.mts"), `
import { exp2f, exp2fArray, load, type Exp2f } from "exp2f";
import { load as loadExplicit, simdSupported } from "exp2f/load";
const y: number = exp2f(0.5);
const out: Float32Array = exp2fArray(new Float32Array(4), new Float32Array(4));
const fresh: Float32Array = exp2fArray(new Float32Array(4));
const loaded: Exp2f = await loadExplicit({ simd: simdSupported(), wasm: new Uint8Array(0) });
const simd: boolean = (await load()).simd && loaded.simd;
export { y, out, fresh, simd };
`);
    writeFileSync(path.join(scratch, "usage.cts"), `
import exp2f = require("exp2f");
export async function twice(xs: Float32Array): Promise<Float32Array> {
    const { exp2fArray } = await exp2f.load({ simd: false });
    return exp2fArray(xs, xs);
}
`);
    writeFileSync(path.join(scratch, "tsconfig.json"), tsconfig(["usage.mts", "usage.cts"]));
    const types = run("tsc --strict", tsc, ["-p", "tsconfig.json"], scratch);
    check(types.ok, `tsc --strict type-checks usage.mts and usage.cts against the package's declarations${types.ok ? "" : ": " + types.out}`);

    // The loader's types under the older resolutions this tsc knows: node
    // (node10, which ignores "exports") and node16.  bundlers/usage.ts
    // expects an error where a Float64Array is passed; test_bundlers.mjs
    // checks it with TypeScript 5 under bundler resolution too.
    copyFileSync(path.join(here, "bundlers", "usage.ts"), path.join(scratch, "usage.ts"));
    for (const [resolution, module] of [["node", "commonjs"], ["node16", "node16"]]) {
        writeFileSync(path.join(scratch, "tsconfig.json"), JSON.stringify({
            compilerOptions: { strict: true, noEmit: true, module, moduleResolution: resolution, target: "es2022", lib: ["es2022"], types: [] },
            files: ["usage.ts"] }));
        const loader = run("tsc --strict", tsc, ["-p", "tsconfig.json"], scratch);
        check(loader.ok, `tsc --strict, moduleResolution ${resolution}: exp2f/load's types in bundlers/usage.ts${loader.ok ? "" : ": " + loader.out}`);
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
