// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// load.mjs - the explicit loader of the exp2f package: the base-2
// exponential in IEEE 754 binary32 with the bits of the C library exp2f
// built from the same sources for every other target.  Math.pow(2, x) and
// Math.fround of it promise no particular bits; these functions do.
//
//   import { load } from "exp2f/load";
//   const { exp2f, exp2fArray } = await load();
//
// No top-level await, so it serves where that is refused or unavailable:
// service workers, CommonJS callers (through exp2f.cjs), bundlers.
// exp2f.mjs is the convenience form that awaits load() itself; inline.mjs
// the one that carries the modules' bytes and needs no file beside it.
// The wrapper of an instance and the checks of arguments are core.mjs's.
import { describe, initSync, simdOption, simdSupported, sourceOf, wrap } from "./core.mjs";

export { initSync, simdSupported };

// The packaged files, each named by a string literal beside import.meta.url:
// the one form in which bundlers find a file, copy it (or write it into the
// bundle as a data: URL) and put its final URL in its place.  load.mjs uses
// import.meta.url nowhere else, since a bundler may replace it alone by the
// path of the file on the machine that built the bundle.  The URLs are
// formed only when a file is to be read: a CommonJS bundle (esbuild's
// --format=cjs) gives import.meta as {}, where new URL throws, and a caller
// who passes bytes or a module needs none.
function packaged(simd) {
    try {
        if (simd) return new URL("./exp2f-simd.wasm", import.meta.url);
        return new URL("./exp2f.wasm", import.meta.url);
    } catch {
        return undefined;
    }
}
const unplaced = "the packaged .wasm files have no URL here (import.meta.url is not one in this bundle): " +
                 "give options.wasm as bytes, a WebAssembly.Module or an absolute URL, or import exp2f/inline";

// The bytes at url, a URL object.
async function bytesOf(url) {
    // A base64 data: URL, as bundlers write small files into the bundle
    // (Vite below 4 KiB), is decoded here rather than fetched: a page's
    // Content-Security-Policy may forbid fetching data: URLs (connect-src).
    const inline = url.protocol === "data:" && /^[^,]*;base64,/i.exec(url.pathname);
    if (inline) {
        const text = atob(decodeURIComponent(url.pathname.slice(inline[0].length)));
        return Uint8Array.from(text, (c) => c.charCodeAt(0));
    }
    if (url.protocol === "file:") {
        // Node cannot fetch a file: URL.  The name is in a variable so that
        // bundlers for the web leave the import alone.
        const fs = "node:fs/promises";
        let readFile;
        try {
            ({ readFile } = await import(/* webpackIgnore: true */ /* @vite-ignore */ fs));
        } catch {
            throw new Error(`exp2f: cannot read ${url} without node:fs; give options.wasm as an absolute http(s) URL or as bytes`);
        }
        try {
            return await readFile(url);
        } catch (e) {
            // Node's message names the path again after the reason: "ENOENT: no such file or directory, open '...'".
            throw new Error(`exp2f: cannot load ${url}: ${String(e?.message ?? e).replace(/, \w+ '.*'$/s, "")}`, { cause: e });
        }
    }
    let response;
    try {
        response = await fetch(url);
    } catch (e) {
        throw new Error(`exp2f: cannot load ${url}: ${e?.message ?? e}`, { cause: e });
    }
    if (!response.ok) throw new Error(`exp2f: cannot load ${url}: HTTP ${response.status}`);
    return response.arrayBuffer();
}

/**
 * Loads the WebAssembly module and resolves to { exp2f, exp2fArray, simd }.
 * options.simd: true or false to choose the module (default: SIMD128 where
 * the engine validates it); options.wasm: the module's URL (a string is
 * relative to the packaged .wasm files, which lie beside this file unless a
 * bundler moved them), bytes or a compiled WebAssembly.Module, for hosts
 * that keep the .wasm files elsewhere or hand code over compiled; simd is
 * then true only if options.simd says so.  Each call makes an instance of
 * its own.
 */
export async function load(options = {}) {
    const wanted = simdOption(options, "load");
    const { wasm } = options;
    let source, simd;
    if (wasm === undefined) {
        simd = wanted ?? simdSupported();
        const url = packaged(simd);
        if (url === undefined) throw new Error(`exp2f: ${unplaced}`);
        source = await bytesOf(url);
    } else {
        // The caller's module: simd is what the caller says of it.
        simd = wanted === true;
        if (typeof wasm === "string" || (typeof wasm === "object" && wasm !== null && typeof wasm.href === "string")) {
            // Relative to the packaged files, which lie beside load.mjs (or
            // where a bundler put them; none if it wrote them into the bundle).
            const text = typeof wasm === "string" ? wasm : wasm.href;
            const base = packaged(false);
            let url;
            try {
                url = new URL(text, base);
            } catch {
                const why = base === undefined ? ` (relative ones have no base: ${unplaced})`
                    : base.protocol === "data:" ? " (relative ones have no base: the bundle holds the packaged files inline)" : "";
                throw new TypeError(`exp2f: options.wasm ${JSON.stringify(text)} is not a URL${why}`);
            }
            source = await bytesOf(url);
        } else {
            source = sourceOf(wasm);
            if (source === undefined) {
                throw new TypeError(`exp2f: options.wasm must be a URL, a string, bytes or a WebAssembly.Module, not ${describe(wasm)}`);
            }
        }
    }
    // Given a module, instantiate resolves to the instance; given bytes, to
    // the module and the instance.
    const result = await WebAssembly.instantiate(source, {});
    return wrap((result.instance ?? result).exports, simd);
}
