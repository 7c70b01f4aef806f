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
// exp2f.mjs is the convenience form that awaits load() itself.
//
// The WebAssembly modules import nothing and export exp2f, exp2f_array, a
// memory of two pages that cannot grow, and __heap_base, the first byte the
// library does not use.  exp2f-simd.wasm computes exp2f_array with SIMD128
// (two binary64 lanes) and is chosen where the engine validates a SIMD128
// module; exp2f.wasm everywhere else.  Both give the same bits.
//
// exp2fArray works through a fixed area of the module's memory, one chunk
// of at most 16384 arguments at a time: copied in, computed in place, copied
// out.  Memory stays the same size whatever the arrays' length.

// The smallest module whose one function uses SIMD128: () -> v128 with
// i32.const 0, i32x4.splat.  Engines without SIMD128 refuse it.
const simdProbe = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // magic, version 1
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,        // type section: () -> v128
    0x03, 0x02, 0x01, 0x00,                          // function section: one, type 0
    0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x11, 0x0b,  // code: i32.const 0, i32x4.splat, end
]);

/** Whether this engine validates WebAssembly SIMD128 modules. */
export function simdSupported() {
    try {
        return WebAssembly.validate(simdProbe);
    } catch {
        return false;
    }
}

// The intrinsic accessors of typed arrays.  They read the internal slots,
// so they work on arrays of every realm (node:vm contexts, iframes) and are
// not fooled by overridden properties; the toStringTag getter gives the
// array's kind ("Float32Array") and undefined for anything else.
const TypedArrayPrototype = Object.getPrototypeOf(Uint8Array.prototype);
const getter = (name) => Object.getOwnPropertyDescriptor(TypedArrayPrototype, name).get;
const kindOf = getter(Symbol.toStringTag);
const lengthOf = getter("length");
const bufferOf = getter("buffer");
const byteOffsetOf = getter("byteOffset");
// Brand checks that hold across realms: a built-in accessor called on an
// object that lacks its internal slot throws.
const isBrand = (get) => (v) => {
    try { get.call(v); return true; } catch { return false; }
};
const isDataView = isBrand(Object.getOwnPropertyDescriptor(DataView.prototype, "byteLength").get);
const isArrayBuffer = isBrand(Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, "byteLength").get);
const isSharedArrayBuffer = typeof SharedArrayBuffer === "function"
    ? isBrand(Object.getOwnPropertyDescriptor(SharedArrayBuffer.prototype, "byteLength").get) : () => false;
// A view cannot be made on a detached ArrayBuffer, even an empty one.
function detached(buffer) {
    try { new Uint8Array(buffer, 0, 0); return false; } catch { return true; }
}
const article = (name) => (/^[AEIOU]/.test(name) ? "an " : "a ") + name;

// What a refused argument is, for the error message: by what it is, not by
// what it calls itself, so that an object whose Symbol.toStringTag reads
// "Float32Array" is not described as one.
function describe(v) {
    if (v === null || v === undefined || typeof v === "boolean") return String(v);
    if (typeof v === "number") return `the number ${v}`;
    if (typeof v !== "object" && typeof v !== "function") return article(typeof v);
    try {
        const kind = kindOf.call(v);
        if (kind !== undefined) return article(kind);
        if (Array.isArray(v)) return "an Array";
        if (isDataView(v)) return "a DataView";
        if (isArrayBuffer(v)) return "an ArrayBuffer";
        if (isSharedArrayBuffer(v)) return "a SharedArrayBuffer";
        const tag = v[Symbol.toStringTag];
        if (typeof tag === "string") return `${typeof v === "function" ? "a function" : "an object"} whose Symbol.toStringTag is '${tag}'`;
        if (typeof v === "function") return "a function";
        const prototype = Object.getPrototypeOf(v);
        if (prototype === null) return "an object with a null prototype";
        // Object.prototype of this realm or another (its own prototype is null).
        if (Object.getPrototypeOf(prototype) === null) return "a plain Object";
        const name = prototype.constructor?.name;
        return typeof name === "string" && name ? `an object that inherits from ${name}.prototype` : "an object";
    } catch {
        return "an object";  // a revoked Proxy, or a getter that throws
    }
}
// The reason a Float32Array argument (xs or out) is refused, or undefined.
function refusal(name, v) {
    if (kindOf.call(v) !== "Float32Array") return `${name} must be a Float32Array, not ${describe(v)}`;
    if (lengthOf.call(v) === 0 && detached(bufferOf.call(v))) return `${name} is a Float32Array whose buffer is detached`;
    return undefined;
}

const chunkLimit = 16384;

// The packaged files, each named by a string literal beside import.meta.url:
// the one form in which bundlers find a file, copy it (or write it into the
// bundle as a data: URL) and put its final URL in its place.  load.mjs uses
// import.meta.url nowhere else, since a bundler may replace it alone by the
// path of the file on the machine that built the bundle.
const packaged = {
    simd: new URL("./exp2f-simd.wasm", import.meta.url),
    portable: new URL("./exp2f.wasm", import.meta.url),
};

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
        return readFile(url);
    }
    const response = await fetch(url);
    if (!response.ok) throw new Error(`exp2f: cannot load ${url}: HTTP ${response.status}`);
    return response.arrayBuffer();
}

function wrap(exports, simd) {
    const { memory, __heap_base: heapBase, exp2f: exp2fWasm, exp2f_array: exp2fArrayWasm } = exports;
    if (!(memory instanceof WebAssembly.Memory) || typeof exp2fWasm !== "function" ||
        typeof exp2fArrayWasm !== "function" || !(heapBase instanceof WebAssembly.Global)) {
        throw new TypeError("exp2f: the WebAssembly module does not export exp2f, exp2f_array, memory and __heap_base");
    }
    // The work area: from __heap_base, 16-byte aligned (whole vectors), a
    // multiple of 4 arguments, at most chunkLimit of them.
    const base = (Number(heapBase.value) + 15) & ~15;
    const chunk = Math.min(chunkLimit, Math.floor((memory.buffer.byteLength - base) / 16) * 4);
    if (chunk < 4) throw new RangeError("exp2f: the WebAssembly module's memory has no room for arguments");
    const work = new Float32Array(memory.buffer, base, chunk);

    /** 2^x in binary32: x is rounded to binary32 first, as Math.fround does. */
    function exp2f(x) {
        return exp2fWasm(x);
    }

    /**
     * exp2f of each element of xs, a Float32Array of any realm, into out
     * (a Float32Array of the same length, which may be xs itself or overlap
     * it) or, without out, into a new Float32Array; returns that array.
     */
    function exp2fArray(xs, out) {
        const refused = refusal("xs", xs) ?? (out === undefined ? undefined : refusal("out", out));
        if (refused !== undefined) throw new TypeError(`exp2fArray: ${refused}`);
        const n = lengthOf.call(xs);
        if (out === undefined) {
            out = new Float32Array(n);
        } else if (lengthOf.call(out) !== n) {
            throw new RangeError(`exp2fArray: out has ${lengthOf.call(out)} elements and xs ${n}; they must be equal`);
        }
        if (n === 0) return out;
        const xsBuffer = bufferOf.call(xs), xsOffset = byteOffsetOf.call(xs);
        const outBuffer = bufferOf.call(out), outOffset = byteOffsetOf.call(out);
        // Chunk by chunk, like memmove: when out starts inside xs, from the
        // end, so that no argument is overwritten before it is read.
        const backward = xsBuffer === outBuffer && outOffset > xsOffset && outOffset < xsOffset + 4 * n;
        const chunks = Math.ceil(n / chunk);
        for (let c = 0; c < chunks; c++) {
            const i = (backward ? chunks - 1 - c : c) * chunk;
            const m = Math.min(chunk, n - i);
            const part = m === chunk ? work : work.subarray(0, m);
            part.set(new Float32Array(xsBuffer, xsOffset + 4 * i, m));
            exp2fArrayWasm(base, base, m);
            new Float32Array(outBuffer, outOffset + 4 * i, m).set(part);
        }
        return out;
    }

    return Object.freeze({ exp2f, exp2fArray, simd });
}

/**
 * Loads the WebAssembly module and resolves to { exp2f, exp2fArray, simd }.
 * options.simd: true or false to choose the module (default: SIMD128 where
 * the engine validates it); options.wasm: the module's URL (a string is
 * relative to the packaged .wasm files, which lie beside this file unless a
 * bundler moved them) or bytes, for hosts that keep the .wasm files
 * elsewhere; simd is then true only if options.simd says so.  Each call
 * makes an instance of its own.
 */
export async function load(options = {}) {
    if (options === null || typeof options !== "object") {
        throw new TypeError(`exp2f: load's options must be an object, not ${describe(options)}`);
    }
    const { simd: wanted, wasm } = options;
    if (wanted !== undefined && typeof wanted !== "boolean") {
        throw new TypeError(`exp2f: options.simd must be true, false or undefined, not ${describe(wanted)}`);
    }
    let source, simd;
    if (wasm === undefined) {
        simd = wanted ?? simdSupported();
        source = await bytesOf(simd ? packaged.simd : packaged.portable);
    } else {
        // The caller's module: simd is what the caller says of it.
        simd = wanted === true;
        if (typeof wasm === "string" || (typeof wasm === "object" && wasm !== null && typeof wasm.href === "string")) {
            // Relative to the packaged files, which lie beside load.mjs (or
            // where a bundler put them; none if it wrote them into the bundle).
            const text = typeof wasm === "string" ? wasm : wasm.href;
            let url;
            try {
                url = new URL(text, packaged.portable);
            } catch {
                const why = packaged.portable.protocol === "data:" ? " (relative ones have no base: the bundle holds the packaged files inline)" : "";
                throw new TypeError(`exp2f: options.wasm ${JSON.stringify(text)} is not a URL${why}`);
            }
            source = await bytesOf(url);
        } else if (isArrayBuffer(wasm) || isSharedArrayBuffer(wasm) || ArrayBuffer.isView(wasm)) {
            source = wasm;
        } else {
            throw new TypeError(`exp2f: options.wasm must be a URL, a string or bytes, not ${describe(wasm)}`);
        }
    }
    const { instance } = await WebAssembly.instantiate(source, {});
    return wrap(instance.exports, simd);
}
