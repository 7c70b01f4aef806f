// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// node test_bundlers.mjs TARBALL SAMPLE_DIGESTS_H WORKDIR: the npm package
// in an application that webpack 5, Vite, esbuild and Rollup bundle for the
// web, in a CommonJS bundle for Node, and under each of TypeScript's module
// resolutions.  In WORKDIR (emptied first), the project of bundlers/ is
// installed with `npm ci` from its lock (the bundlers and TypeScript 5 from
// the npm registry: this test needs the network) and the package (TARBALL)
// beside them; then:
// - bundlers/build.mjs bundles bundlers/entry.mjs with webpack and Vite,
//   bundlers/entry-inline.mjs (exp2f/inline) with esbuild and Rollup, and
//   bundlers/entry-node.mjs with esbuild as CommonJS; each must report no
//   error and no warning;
// - the CommonJS bundle runs under Node: it loads, the loader takes bytes
//   and refuses load() with its own message, exp2f/inline is ready;
// - `tsc --strict` type-checks bundlers/usage.ts with moduleResolution
//   node10, node16, nodenext and bundler;
// - each bundle is served from 127.0.0.1, with the policy of the browser
//   test, and opened in headless Chromium, where the page checks the bits
//   of the convenience module, load({ simd: false }) and a module given by
//   URL against the committed sample digests (browser/checks.mjs).
// npm is found on PATH or named by NPM; npm's cache is npm_config_cache, or
// WORKDIR/.npm-cache.  Prints one line per check; exits 1 if any fails, 2
// on bad arguments, 77 (skipped) on a Node older than Vite needs or without
// the npm registry.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import process from "node:process";
import { fileURLToPath } from "node:url";
import { contentTypes, findChromium, openInChromium, policy, readSamples, sendFile } from "./browser_harness.mjs";

const [tarball, samplesFile, workArg] = process.argv.slice(2);
if (!tarball || !samplesFile || !workArg) {
    process.stderr.write("test_bundlers.mjs: usage: node test_bundlers.mjs TARBALL SAMPLE_DIGESTS_H WORKDIR\n");
    process.exit(2);
}
// Vite 8 needs Node 20.19 or 22.12 and later; on an older Node the test is
// skipped (exit status 77, which CTest reports as a skip).
const [major, minor] = process.versions.node.split(".").map(Number);
if (major < 20 || (major === 20 && minor < 19) || (major === 21) || (major === 22 && minor < 12)) {
    console.log(`skipped: Vite 8 needs Node 20.19 or 22.12 and later; this is Node ${process.versions.node}`);
    process.exit(77);
}
const work = path.resolve(workArg);
const js = path.dirname(fileURLToPath(import.meta.url));
let failures = 0;
function check(ok, what) {
    console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
    if (!ok) failures++;
    return ok;
}
function finish() {
    console.log(failures ? `FAILED: ${failures} failed` : "PASSED");
    process.exit(failures ? 1 : 0);
}
const env = { ...process.env, npm_config_cache: process.env.npm_config_cache || path.join(work, ".npm-cache"),
              npm_config_update_notifier: "false" };
// The command's output, or the first lines of its complaint as a failure.
function run(program, args) {
    try {
        return { ok: true, out: execFileSync(program, args, { cwd: work, env, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }) };
    } catch (e) {
        const detail = `${e.stdout ?? ""}${e.stderr ?? ""}`.trim().split("\n").filter(Boolean).slice(0, 4).join(" | ") || e.message;
        return { ok: false, out: detail };
    }
}

let samples;
try {
    samples = readSamples(samplesFile);
} catch (e) {
    check(false, e.message);
    finish();
}
const chromium = findChromium();
if (!check(chromium !== null, "Chromium found (scripts/install-deps installs it, or name it in CHROMIUM)")) finish();

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
for (const name of ["package.json", "package-lock.json", "build.mjs", "entry.mjs", "entry-inline.mjs", "entry-node.mjs", "index.html", "usage.ts"]) {
    copyFileSync(path.join(js, "bundlers", name), path.join(work, name));
}
copyFileSync(path.join(js, "browser", "checks.mjs"), path.join(work, "checks.mjs"));
copyFileSync(tarball, path.join(work, path.basename(tarball)));

const npm = process.env.NPM || "npm";
const ci = run(npm, ["ci", "--no-audit", "--no-fund", "--ignore-scripts"]);
// Without the registry (and without the packages in npm's cache) the test
// cannot run here: skipped, with npm's reason.
const offline = /\b(ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH)\b/;
if (!ci.ok && offline.test(ci.out)) {
    console.log(`skipped: the npm registry cannot be reached (${ci.out.match(offline)[1]}); the bundlers come from it`);
    process.exit(77);
}
if (!check(ci.ok, `npm ci (webpack, Vite, esbuild, Rollup, TypeScript from bundlers/package-lock.json)${ci.ok ? "" : ": " + ci.out}`)) finish();
const install = run(npm, ["install", "--no-save", "--offline", "--no-audit", "--no-fund", "--ignore-scripts", `./${path.basename(tarball)}`]);
if (!check(install.ok, `npm install ./${path.basename(tarball)}${install.ok ? "" : ": " + install.out}`)) finish();

const built = run(process.execPath, ["build.mjs"]);
check(built.ok, `build.mjs runs${built.ok ? "" : ": " + built.out}`);
const report = built.ok ? JSON.parse(built.out.trim().split("\n").pop()) : {};
const bundlers = ["webpack", "vite", "esbuild", "rollup"];
const entries = { webpack: "entry.mjs", vite: "entry.mjs", esbuild: "entry-inline.mjs", rollup: "entry-inline.mjs", "esbuild-cjs": "entry-node.mjs" };
for (const name of [...bundlers, "esbuild-cjs"]) {
    const { errors = ["no report"], warnings = [] } = report[name] ?? {};
    check(errors.length === 0, `${name} bundles ${entries[name]}${errors.length ? ": " + errors.join(" | ") : ""}`);
    check(warnings.length === 0, `${name} reports no warning${warnings.length ? ": " + warnings.join(" | ") : ""}`);
}

if (report["esbuild-cjs"]?.errors.length === 0) {
    const node = run(process.execPath, [path.join("dist-esbuild-cjs", "main.cjs")]);
    let result = {};
    try { result = JSON.parse(node.out.trim()); } catch { result = { error: node.out.trim() }; }
    const unplaced = "exp2f: the packaged .wasm files have no URL here (import.meta.url is not one in this bundle): " +
                     "give options.wasm as bytes, a WebAssembly.Module or an absolute URL, or import exp2f/inline";
    check(node.ok && result.bytes === "3fb504f3" && result.inline === "3fb504f3" && result.packaged === unplaced,
          `esbuild --format=cjs: the bundle runs under Node: ${JSON.stringify(result)}`);
}

const tsc = path.join(work, "node_modules", "typescript", "bin", "tsc");
const version = run(process.execPath, [tsc, "--version"]).out.trim();
for (const [resolution, module] of [["node10", "commonjs"], ["node16", "node16"], ["nodenext", "nodenext"], ["bundler", "esnext"]]) {
    writeFileSync(path.join(work, "tsconfig.json"), JSON.stringify({
        compilerOptions: { strict: true, noEmit: true, module, moduleResolution: resolution, target: "es2022", lib: ["es2022"], types: [] },
        files: ["usage.ts"] }));
    const types = run(process.execPath, [tsc, "-p", "tsconfig.json"]);
    check(types.ok, `${version} --strict, moduleResolution ${resolution}: usage.ts${types.ok ? "" : ": " + types.out}`);
}

// The server: /webpack/, /vite/, /esbuild/ and /rollup/ the bundles (a
// page of its own for each but Vite's), /pkg/exp2f.wasm the installed
// package's file, /samples.json the digests; POST /result/NAME.
const roots = Object.fromEntries(bundlers.map((name) => [name, path.join(work, `dist-${name}`)]));
const pages = { webpack: '<script src="/webpack/main.js"></script>', esbuild: '<script type="module" src="/esbuild/main.js"></script>',
                rollup: '<script type="module" src="/rollup/main.js"></script>' };
const reports = {}, reporters = {};
for (const name of bundlers) reports[name] = new Promise((resolve) => { reporters[name] = resolve; });
const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    const [, top, ...rest] = url.pathname.split("/");
    if (request.method === "POST" && top === "result" && reporters[rest[0]]) {
        let body = "";
        request.on("data", (d) => { body += d; });
        request.on("end", () => { response.end(); reporters[rest[0]](body); });
        return;
    }
    let file;
    if (url.pathname === "/samples.json") {
        response.writeHead(200, { "Content-Type": "application/json" });
        response.end(JSON.stringify(samples));
        return;
    }
    if (pages[top] && rest.join("/") === "") {
        response.writeHead(200, { "Content-Type": contentTypes[".html"], "Content-Security-Policy": policy });
        response.end(`<!doctype html><meta charset="utf-8"><title>exp2f bundled by ${top}</title>${pages[top]}`);
        return;
    }
    if (url.pathname === "/pkg/exp2f.wasm") file = path.join(work, "node_modules", "exp2f", "exp2f.wasm");
    else if (roots[top]) {
        const relative = path.normalize(rest.join("/") || "index.html");
        if (!relative.startsWith("..") && !path.isAbsolute(relative)) file = path.join(roots[top], relative);
    }
    sendFile(response, file);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const { port } = server.address();
for (const name of bundlers) {
    if (!report[name] || report[name].errors.length) continue;
    const outcome = await openInChromium(chromium, `http://127.0.0.1:${port}/${name}/`, reports[name]);
    if (!check(!outcome.failure, `${name}: the page in Chromium${outcome.failure ? ": " + outcome.failure : ""}`)) continue;
    const result = JSON.parse(outcome.value);
    if (!check(!result.error, `${name}: the page ran${result.error ? " and failed: " + result.error : ""}`)) continue;
    for (const { ok, what } of result.lines) check(ok, what);
}
server.close();
finish();
