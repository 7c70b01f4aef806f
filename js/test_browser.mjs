// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// node test_browser.mjs FOLDER SAMPLE_DIGESTS_H: the package (FOLDER) in
// headless Chromium.  A server on 127.0.0.1 serves the package under /pkg/,
// the pages of browser/ and the committed sample digests as JSON, with a
// Content-Security-Policy that allows scripts of the page's own origin and
// WebAssembly ('wasm-unsafe-eval') and nothing else.  The page checks the
// convenience module, both modules through the loader and inline.mjs, a
// module Worker the convenience module, a module service worker the loader
// (browser/checks.mjs), and posts the lines to /result.  Chromium is found
// as browser_harness.mjs says.
// Prints one line per check; exits 1 if any fails or the page reports
// nothing within 60 s, 2 on bad arguments.
import http from "node:http";
import path from "node:path";
import process from "node:process";
import { fileURLToPath } from "node:url";
import { contentTypes, findChromium, openInChromium, policy, readSamples, sendFile } from "./browser_harness.mjs";

const [folder, samplesFile] = process.argv.slice(2);
if (!folder || !samplesFile) {
    process.stderr.write("test_browser.mjs: usage: node test_browser.mjs FOLDER SAMPLE_DIGESTS_H\n");
    process.exit(2);
}
const fail = (line) => {
    console.log(`FAIL ${line}`);
    console.log("FAILED");
    process.exit(1);
};

const chromium = findChromium();
if (!chromium) fail("no Chromium: install it (scripts/install-deps) or name it in CHROMIUM");

let samples;
try {
    samples = readSamples(samplesFile);
} catch (e) {
    fail(e.message);
}

const pages = path.join(path.dirname(fileURLToPath(import.meta.url)), "browser");
let report;
const reported = new Promise((resolve) => { report = resolve; });
const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    if (request.method === "POST" && url.pathname === "/result") {
        let body = "";
        request.on("data", (d) => { body += d; });
        request.on("end", () => { response.end(); report(body); });
        return;
    }
    let file;
    if (url.pathname === "/" || url.pathname === "/index.html") {
        response.writeHead(200, { "Content-Type": contentTypes[".html"], "Content-Security-Policy": policy });
        response.end('<!doctype html><meta charset="utf-8"><title>exp2f</title><script type="module" src="/boot.mjs"></script>');
        return;
    }
    if (url.pathname === "/samples.json") {
        response.writeHead(200, { "Content-Type": contentTypes[".json"] });
        response.end(JSON.stringify(samples));
        return;
    }
    if (url.pathname === "/favicon.ico") {
        response.writeHead(204);
        response.end();
        return;
    }
    const name = path.basename(url.pathname);
    if (url.pathname === `/pkg/${name}`) file = path.join(folder, name);
    else if (url.pathname === `/${name}`) file = path.join(pages, name);
    sendFile(response, file);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const { port } = server.address();

const outcome = await openInChromium(chromium, `http://127.0.0.1:${port}/`, reported);
server.close();
if (outcome.failure) fail(outcome.failure);
const result = JSON.parse(outcome.value);
if (result.error) fail(`the page failed: ${result.error}`);
let failures = 0;
for (const { ok, what } of result.lines) {
    console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
    if (!ok) failures++;
}
const contexts = ["page, exp2f.mjs", "page, load({ simd: false })", "page, inline.mjs", "module Worker, exp2f.mjs", "service worker, load()"];
const missing = contexts.filter((c) => !result.lines.some((l) => l.what.startsWith(c)));
if (missing.length) {
    console.log(`FAIL no results from ${missing.join(", ")}`);
    failures++;
}
console.log(failures ? `FAILED: ${failures} failed` : "PASSED");
process.exitCode = failures ? 1 : 0;
