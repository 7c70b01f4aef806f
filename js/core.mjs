// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// core.mjs - what every entry of the exp2f package shares: the checks of
// arguments, the wrapper of one instance of the WebAssembly module
// (exp2f, exp2fArray, simd) and initSync, which makes one from bytes or a
// compiled module without waiting.  load.mjs adds the loading of the
// packaged files; inline.mjs and exp2f.cjs carry the modules' bytes.
//
// The build makes exp2f.cjs from this file with each "export " at the
// start of a line removed: it imports nothing and names no import.meta.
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
const getter = (prototype, name) => Object.getOwnPropertyDescriptor(prototype, name).get;
const kindOf = getter(TypedArrayPrototype, Symbol.toStringTag);
const lengthOf = getter(TypedArrayPrototype, "length");
const bufferOf = getter(TypedArrayPrototype, "buffer");
const byteOffsetOf = getter(TypedArrayPrototype, "byteOffset");
const byteLengthOf = getter(TypedArrayPrototype, "byteLength");
const dataViewBufferOf = getter(DataView.prototype, "buffer");
const dataViewByteOffsetOf = getter(DataView.prototype, "byteOffset");
const dataViewByteLengthOf = getter(DataView.prototype, "byteLength");
// keys() validates its array as the engine's own methods do: it throws a
// TypeError for a view whose buffer is detached or that lies out of the
// bounds of a resizable buffer shrunk below it (whose length reads 0).
const keysOf = TypedArrayPrototype.keys;
// Brand checks that hold across realms: a built-in accessor called on an
// object that lacks its internal slot throws.
const isBrand = (get) => (v) => {
    try { get.call(v); return true; } catch { return false; }
};
const isDataView = isBrand(dataViewByteLengthOf);
const isArrayBuffer = isBrand(getter(ArrayBuffer.prototype, "byteLength"));
const isSharedArrayBuffer = typeof SharedArrayBuffer === "function"
    ? isBrand(getter(SharedArrayBuffer.prototype, "byteLength")) : () => false;
const isModule = (v) => {
    try { WebAssembly.Module.exports(v); return true; } catch { return false; }
};
// A view cannot be made on a detached ArrayBuffer, even an empty one.
function detached(buffer) {
    try { new Uint8Array(buffer, 0, 0); return false; } catch { return true; }
}
// The kinds of typed array all begin with a capital; "Uint" is said "you-int".
const article = (name) => (/^[AEIO]/.test(name) ? "an " : "a ") + name;

// What a refused argument is, for the error message: by what it is, not by
// what it calls itself, so that an object whose Symbol.toStringTag reads
// "Float32Array" is not described as one.
export function describe(v) {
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
// Only a view whose length reads 0 can be detached or out of bounds.
function refusal(name, v) {
    if (kindOf.call(v) !== "Float32Array") return `${name} must be a Float32Array, not ${describe(v)}`;
    if (lengthOf.call(v) !== 0) return undefined;
    if (detached(bufferOf.call(v))) return `${name} is a Float32Array whose buffer is detached`;
    try {
        keysOf.call(v);
    } catch {
        return `${name} is a Float32Array out of the bounds of its buffer (a resizable ArrayBuffer shrunk below its offset)`;
    }
    return undefined;
}

/** options.simd of the function named, checked: true, false or undefined. */
export function simdOption(options, name) {
    if (options === null || typeof options !== "object") {
        throw new TypeError(`exp2f: ${name}'s options must be an object, not ${describe(options)}`);
    }
    const { simd } = options;
    if (simd !== undefined && typeof simd !== "boolean") {
        throw new TypeError(`exp2f: options.simd must be true, false or undefined, not ${describe(simd)}`);
    }
    return simd;
}

/**
 * The module's bytes as the engine takes them, or a WebAssembly.Module,
 * from the caller's wasm; undefined if it is neither.  The engine refuses
 * memory that may be shared: a SharedArrayBuffer, or a view of one, is
 * copied.
 */
export function sourceOf(wasm) {
    if (isModule(wasm) || isArrayBuffer(wasm)) return wasm;
    if (isSharedArrayBuffer(wasm)) return new Uint8Array(wasm).slice();
    const typed = kindOf.call(wasm) !== undefined;
    if (!typed && !isDataView(wasm)) return undefined;
    const buffer = (typed ? bufferOf : dataViewBufferOf).call(wasm);
    if (!isSharedArrayBuffer(buffer)) return wasm;
    return new Uint8Array(buffer, (typed ? byteOffsetOf : dataViewByteOffsetOf).call(wasm),
                          (typed ? byteLengthOf : dataViewByteLengthOf).call(wasm)).slice();
}

const chunkLimit = 16384;

/** The functions of one instance, from its exports; simd says which module it is. */
export function wrap(exports, simd) {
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
        let xsBuffer = bufferOf.call(xs), xsOffset = byteOffsetOf.call(xs);
        const outBuffer = bufferOf.call(out), outOffset = byteOffsetOf.call(out);
        // Chunk by chunk, like memmove: when out starts inside xs, from the
        // end, so that no argument is overwritten before it is read.
        const backward = xsBuffer === outBuffer && outOffset > xsOffset && outOffset < xsOffset + 4 * n;
        // Two SharedArrayBuffer objects may be views of one memory (one and
        // its structuredClone, a shared WebAssembly.Memory's buffer before
        // and after grow), and nothing tells where one lies in the other:
        // then xs is copied whole before the first result is written.  One
        // chunk is read whole before it is written anyway; an ArrayBuffer
        // never shares its memory with a SharedArrayBuffer.
        if (n > chunk && xsBuffer !== outBuffer && isSharedArrayBuffer(xsBuffer) && isSharedArrayBuffer(outBuffer)) {
            xsBuffer = new Float32Array(xsBuffer, xsOffset, n).slice().buffer;
            xsOffset = 0;
        }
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
 * An instance made at once, without waiting, from wasm: the module's bytes
 * (an ArrayBuffer, a SharedArrayBuffer or a view) or a compiled
 * WebAssembly.Module.  options.simd says whether it is the SIMD128 module
 * (default false).  Browsers may refuse to compile large modules this way
 * on the main thread; these are a few KiB.
 */
export function initSync(wasm, options = {}) {
    const simd = simdOption(options, "initSync");
    const source = sourceOf(wasm);
    if (source === undefined) {
        throw new TypeError(`exp2f: initSync takes the module's bytes or a WebAssembly.Module, not ${describe(wasm)}`);
    }
    const module = isModule(source) ? source : new WebAssembly.Module(source);
    return wrap(new WebAssembly.Instance(module, {}).exports, simd === true);
}
