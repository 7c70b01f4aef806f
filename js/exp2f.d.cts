// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// Types of exp2f.cjs, the exp2f package for CommonJS (those of load.d.mts;
// exp2f, exp2fArray and simd as exp2f.d.mts has them).  TypeScript's node10
// resolution, which ignores package.json's "exports", takes these for
// import statements too: the names are those of exp2f.mjs.

/** The functions of one instance of the WebAssembly module. */
export interface Exp2f {
    /** 2^x in binary32, bit for bit the C library's exp2f; x is rounded to binary32 first (Math.fround). */
    exp2f(x: number): number;
    /** exp2f of each element of xs into out (same length; may be xs itself) and returns out. */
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

export type Wasm = ArrayBuffer | SharedArrayBuffer | ArrayBufferView | WebAssembly.Module;

export interface LoadOptions {
    simd?: boolean;
    wasm?: string | { readonly href: string } | Wasm;
}

/** exp2f of the instance made on require. */
export declare const exp2f: Exp2f["exp2f"];
/** exp2fArray of the instance made on require. */
export declare const exp2fArray: Exp2f["exp2fArray"];
/** Whether the instance made on require is the SIMD128 module. */
export declare const simd: boolean;

/** Loads the WebAssembly module; each call makes an instance of its own. */
export declare function load(options?: LoadOptions): Promise<Exp2f>;

/** An instance made at once from the module's bytes or the module compiled; options.simd says which it is. */
export declare function initSync(wasm: Wasm, options?: { simd?: boolean }): Exp2f;

/** Whether this engine validates WebAssembly SIMD128 modules. */
export declare function simdSupported(): Promise<boolean>;
