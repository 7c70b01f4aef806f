// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// browser_harness.mjs - what the browser tests (test_browser.mjs,
// test_bundlers.mjs) share: the committed sample digests, the pages' policy,
// and headless Chromium, found on PATH (chromium, chromium-browser,
// google-chrome) or named by the CHROMIUM environment variable.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import process from "node:process";

/**
 * The samples of tests/data/sample_digests.h as objects { what, first, count,
 * stride, digest }, for browser/checks.mjs; throws if the file has fewer than 10.
 */
export function readSamples(file) {
    const samples = [...readFileSync(file, "utf8").matchAll(
        /\{"([^"]+)", 0x([0-9A-Fa-f]+), (\d+), (\d+), 0x([0-9a-f]{16})\}/g)].map((m) => ({
        what: m[1], first: parseInt(m[2], 16), count: Number(m[3]), stride: Number(m[4]), digest: m[5],
    }));
    if (samples.length < 10) throw new Error(`${file}: ${samples.length} samples`);
    return samples;
}

/**
 * The Content-Security-Policy the pages are served under: scripts of the
 * page's own origin and WebAssembly ('wasm-unsafe-eval'), nothing else.
 */
export const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";

/** The content types of the files the tests serve. */
export const contentTypes = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript",
                              ".wasm": "application/wasm", ".json": "application/json" };

/**
 * Answers an HTTP request with the file's bytes under the pages' policy, or
 * with 404 if file is undefined or cannot be read.
 */
export function sendFile(response, file) {
    let data;
    try {
        data = readFileSync(file);
    } catch {
        response.writeHead(404);
        response.end();
        return;
    }
    response.writeHead(200, { "Content-Type": contentTypes[path.extname(file)] ?? "application/octet-stream",
                              "Content-Security-Policy": policy, "Cache-Control": "no-store" });
    response.end(data);
}

/** The Chromium program to run, or null. */
export function findChromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
        if (spawnSync("sh", ["-c", `command -v ${name}`]).status === 0) return name;
    }
    return null;
}

/**
 * Opens url in a new headless Chromium with an empty profile of its own and
 * waits for `reported` (a promise the caller resolves when the page reports),
 * at most `seconds`.  Resolves to { value } with what was reported, or to
 * { failure } with one line that says what happened instead (Chromium's
 * last line of output included).  Chromium is stopped either way.
 */
export async function openInChromium(chromium, url, reported, seconds = 60) {
    const profile = mkdtempSync(path.join(os.tmpdir(), "exp2f-chromium-"));
    const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
    if (process.getuid?.() === 0) flags.push("--no-sandbox");  // Chromium refuses to run as root with its sandbox
    let log = "";
    // Its own process group, so that stopping it stops its helper processes too.
    const browser = spawn(chromium, [...flags, url], { detached: true, stdio: ["ignore", "pipe", "pipe"] });
    browser.stdout.on("data", (d) => { log += d; });
    browser.stderr.on("data", (d) => { log += d; });
    const exited = new Promise((resolve) => browser.once("exit", resolve));
    const started = new Promise((resolve) => browser.once("error", (e) => resolve({ failure: `cannot start ${chromium}: ${e.message}` })));
    let timer;
    const timeout = new Promise((resolve) => {
        timer = setTimeout(() => resolve({ failure: `the page reported nothing within ${seconds} s` }), seconds * 1000);
    });
    const outcome = await Promise.race([reported.then((value) => ({ value })), started, timeout,
                                        exited.then((code) => ({ failure: `${chromium} exited (${code}) before the page reported` }))]);
    clearTimeout(timer);
    if (browser.exitCode === null && browser.pid) {
        try { process.kill(-browser.pid, "SIGTERM"); } catch { /* already gone */ }
        await exited;
    }
    rmSync(profile, { recursive: true, force: true });
    if (outcome.failure) {
        const last = log.trim().split("\n").filter(Boolean).slice(-1)[0] ?? "";
        outcome.failure += ` (Chromium's last line: ${last})`;
    }
    return outcome;
}
