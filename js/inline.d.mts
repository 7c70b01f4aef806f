// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// Types of inline.mjs, the exp2f package with its modules written into it.
import type { Exp2f } from "./load.mjs";

export { initSync, simdSupported } from "./load.mjs";
export type { Exp2f, Wasm } from "./load.mjs";

export declare const exp2f: Exp2f["exp2f"];
export declare const exp2fArray: Exp2f["exp2fArray"];
export declare const simd: boolean;
