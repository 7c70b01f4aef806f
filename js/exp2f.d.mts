// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// Types of exp2f.mjs, the convenience form of the exp2f package.
import type { Exp2f } from "./load.mjs";

export { initSync, load, simdSupported } from "./load.mjs";
export type { Exp2f, LoadOptions, Wasm } from "./load.mjs";

export declare const exp2f: Exp2f["exp2f"];
export declare const exp2fArray: Exp2f["exp2fArray"];
export declare const simd: boolean;
