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
// What a refused argument is, for the error message.
function describe(v) {
    if (v === null) return "null";
    if (typeof v !== "object" && typeof v !== "function") return typeof v;
    return kindOf.call(v) ?? (Array.isArray(v) ? "Array" : ArrayBuffer.isView(v) ? "DataView" : Object.prototype.toString.call(v).slice(8, -1));
}

const chunkLimit = 16384;

async function bytesOf(where) {
    const url = new URL(where, import.meta.url);
    if (url.protocol === "file:") {
        // Node cannot fetch a file: URL.  The name is in a variable so that
        // bundlers for the web leave the import alone.
        const fs = "node:fs/promises";
        const { readFile } = await import(/* webpackIgnore: true */ /* @vite-ignore */ fs);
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
        if (kindOf.call(xs) !== "Float32Array") {
            throw new TypeError(`exp2fArray: xs must be a Float32Array, not ${describe(xs)}`);
        }
        const n = lengthOf.call(xs);
        if (out === undefined) {
            out = new Float32Array(n);
        } else if (kindOf.call(out) !== "Float32Array") {
            throw new TypeError(`exp2fArray: out must be a Float32Array, not ${describe(out)}`);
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
 * the engine validates it); options.wasm: the module's URL (relative to
 * this file) or bytes, for hosts that keep the .wasm files elsewhere; simd
 * is then true only if options.simd says so.  Each call makes an instance
 * of its own.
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
        // Each URL written out, so that bundlers find and copy both files.
        simd = wanted ?? simdSupported();
        source = await bytesOf(simd ? new URL("./exp2f-simd.wasm", import.meta.url) : new URL("./exp2f.wasm", import.meta.url));
    } else {
        // The caller's module: simd is what the caller says of it.
        simd = wanted === true;
        const kind = Object.prototype.toString.call(wasm);
        if (typeof wasm === "string" || (typeof wasm === "object" && wasm !== null && typeof wasm.href === "string")) {
            source = await bytesOf(typeof wasm === "string" ? wasm : wasm.href);
        } else if (kind === "[object ArrayBuffer]" || kind === "[object SharedArrayBuffer]" || ArrayBuffer.isView(wasm)) {
            source = wasm;
        } else {
            throw new TypeError(`exp2f: options.wasm must be a URL, a string or bytes, not ${describe(wasm)}`);
        }
    }
    const { instance } = await WebAssembly.instantiate(source, {});
    return wrap(instance.exports, simd);
}
