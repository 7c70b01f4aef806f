// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// usage.ts - the loader's declarations as a TypeScript project sees them
// under each module resolution (js/test_bundlers.mjs and
// js/test_package.mjs run tsc --strict on it): every name resolves with its
// type, and a Float64Array is refused.
import { load, simdSupported, type Exp2f, type LoadOptions } from "exp2f/load";
import { load as loadMain } from "exp2f";

export async function use(): Promise<number> {
    const options: LoadOptions = { simd: simdSupported(), wasm: { href: "https://example.invalid/exp2f.wasm" } };
    const m: Exp2f = await load(options);
    const out: Float32Array = m.exp2fArray(new Float32Array(4), new Float32Array(4));
    // @ts-expect-error exp2fArray takes a Float32Array only
    m.exp2fArray(new Float64Array(4));
    const simd: boolean = (await loadMain()).simd && m.simd;
    return m.exp2f(0.5) + out[0] + (simd ? 1 : 0);
}
