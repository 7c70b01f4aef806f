// exp2f.mjs - the base-2 exponential in IEEE 754 binary32, with the bits of
// the C library exp2f built from the same sources for every other target,
// for JavaScript in browsers, Node and other engines.  Math.pow(2, x) and
// Math.fround of it promise no particular bits; these functions do.
//
//   import { exp2f, exp2fArray } from "./exp2f.mjs";
//   exp2f(0.5)                              // 1.4142135381698608 (0x3fb504f3)
//   exp2fArray(new Float32Array([0, 1]))    // Float32Array [1, 2]
//
// exp2f(x): x is a number, converted to binary32 (Math.fround) as WebAssembly
// converts it; the result is the binary32 value 2^x as a number.
// exp2fArray(xs): xs is a Float32Array; the result is a new Float32Array of
// the same length with exp2f of each element, bit for bit (NaN payloads of
// the arguments included, which a number cannot carry).
//
// The module loads exp2f.wasm from the folder it sits in.  The WebAssembly
// module imports nothing and exports the library's two functions, its
// memory, and __heap_base, the first byte of memory the library does not
// use; exp2fArray copies the arguments there (growing the memory when they
// do not fit, which then stays grown), computes the results in place, and
// copies them out.  Nothing else is kept between calls.

const url = new URL("./exp2f.wasm", import.meta.url);

async function load(where) {
    if (where.protocol === "file:") {
        // Node (and engines like it) cannot fetch a file: URL.
        const { readFile } = await import("node:fs/promises");
        return readFile(where);
    }
    const response = await fetch(where);
    if (!response.ok) throw new Error(`exp2f.mjs: cannot load ${where}: HTTP ${response.status}`);
    return response.arrayBuffer();
}

const { instance } = await WebAssembly.instantiate(await load(url), {});
const { memory, __heap_base: heapBase } = instance.exports;
const exp2fWasm = instance.exports.exp2f;
const exp2fArrayWasm = instance.exports.exp2f_array;
const pageSize = 65536;
// 16-byte aligned, so that the vector code (where there is some) meets no
// split words; the library accepts any alignment of 4.
const base = (Number(heapBase.value) + 15) & ~15;

/** 2^x in binary32: x is rounded to binary32 first, as Math.fround does. */
export function exp2f(x) {
    return exp2fWasm(x);
}

/** A new Float32Array holding exp2f of each element of xs (a Float32Array). */
export function exp2fArray(xs) {
    if (!(xs instanceof Float32Array)) throw new TypeError("exp2fArray: the argument must be a Float32Array");
    const n = xs.length;
    const end = base + 4 * n;
    if (end > memory.buffer.byteLength) memory.grow(Math.ceil((end - memory.buffer.byteLength) / pageSize));
    const work = new Float32Array(memory.buffer, base, n);
    work.set(xs);
    exp2fArrayWasm(base, base, n);
    return new Float32Array(memory.buffer, base, n).slice();
}
