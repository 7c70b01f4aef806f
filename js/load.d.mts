// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// Types of load.mjs, the explicit loader of the exp2f package.

/** The functions of one instance of the WebAssembly module. */
export interface Exp2f {
    /** 2^x in binary32, bit for bit the C library's exp2f; x is rounded to binary32 first (Math.fround). */
    exp2f(x: number): number;
    /**
     * exp2f of each element of xs into out (same length; may be xs itself) and returns out;
     * without out, into a new Float32Array.  Throws a TypeError for arguments that are not
     * Float32Arrays (or whose buffer is detached or too short) and a RangeError for lengths
     * that differ, writing nothing.
     */
    exp2fArray<T extends Float32Array>(xs: Float32Array, out: T): T;
    exp2fArray(xs: Float32Array, out?: Float32Array): Float32Array;
    /** Whether this instance is the SIMD128 module (with options.wasm: whether options.simd said so). */
    readonly simd: boolean;
}

// WebAssembly.Module, for projects whose lib has no WebAssembly (the DOM's
// and Node's types declare it in full; this merges with theirs).
declare global {
    namespace WebAssembly {
        interface Module {}
    }
}

/** The module's bytes, or the module compiled. */
export type Wasm = ArrayBuffer | SharedArrayBuffer | ArrayBufferView | WebAssembly.Module;

export interface LoadOptions {
    /** true or false chooses the module; by default SIMD128 where the engine validates it. */
    simd?: boolean;
    /**
     * The module's URL (a URL object, or a string relative to the packaged .wasm files), its bytes
     * or the module compiled, in place of the packaged file.
     */
    wasm?: string | { readonly href: string } | Wasm;
}

/** Loads the WebAssembly module; each call makes an instance of its own. */
export declare function load(options?: LoadOptions): Promise<Exp2f>;

/** An instance made at once from the module's bytes or the module compiled; options.simd says which it is. */
export declare function initSync(wasm: Wasm, options?: { simd?: boolean }): Exp2f;

/** Whether this engine validates WebAssembly SIMD128 modules. */
export declare function simdSupported(): boolean;
