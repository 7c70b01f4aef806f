// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// Types of exp2f.cjs, the exp2f package for CommonJS (the same as load.d.mts).

/** The functions of one instance of the WebAssembly module. */
export interface Exp2f {
    /** 2^x in binary32, bit for bit the C library's exp2f; x is rounded to binary32 first (Math.fround). */
    exp2f(x: number): number;
    /** exp2f of each element of xs into out (same length; may be xs itself) and returns out. */
    exp2fArray<T extends Float32Array>(xs: Float32Array, out: T): T;
    exp2fArray(xs: Float32Array): Float32Array;
    /** Whether this instance is the SIMD128 module (with options.wasm: whether options.simd said so). */
    readonly simd: boolean;
}

export interface LoadOptions {
    simd?: boolean;
    wasm?: string | { readonly href: string } | ArrayBuffer | ArrayBufferView;
}

/** Loads the WebAssembly module; each call makes an instance of its own. */
export declare function load(options?: LoadOptions): Promise<Exp2f>;

/** Whether this engine validates WebAssembly SIMD128 modules. */
export declare function simdSupported(): Promise<boolean>;
