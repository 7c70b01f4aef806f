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
     * Float32Arrays and a RangeError for lengths that differ, writing nothing.
     */
    exp2fArray<T extends Float32Array>(xs: Float32Array, out: T): T;
    exp2fArray(xs: Float32Array): Float32Array;
    /** Whether this instance is the SIMD128 module (with options.wasm: whether options.simd said so). */
    readonly simd: boolean;
}

export interface LoadOptions {
    /** true or false chooses the module; by default SIMD128 where the engine validates it. */
    simd?: boolean;
    /** The module's URL (a URL object, or a string relative to the packaged .wasm files) or its bytes, in place of the packaged file. */
    wasm?: string | { readonly href: string } | ArrayBuffer | ArrayBufferView;
}

/** Loads the WebAssembly module; each call makes an instance of its own. */
export declare function load(options?: LoadOptions): Promise<Exp2f>;

/** Whether this engine validates WebAssembly SIMD128 modules. */
export declare function simdSupported(): boolean;
