// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f.mjs - the convenience form of the exp2f package: the base-2
// exponential in IEEE 754 binary32 with the bits of the C library exp2f
// built from the same sources, ready on import (top-level await).
//
//   import { exp2f, exp2fArray } from "exp2f";
//   exp2f(0.5)                              // 1.4142135381698608 (0x3fb504f3)
//   exp2fArray(new Float32Array([0, 1]))    // Float32Array [1, 2]
//
// Where top-level await is refused (service workers, require()), use the
// loader instead: import { load } from "exp2f/load" (load.mjs).
import { initSync, load, simdSupported } from "./load.mjs";

export { initSync, load, simdSupported };
export const { exp2f, exp2fArray, simd } = await load();
