// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// usage.ts - the loader's declarations as a TypeScript project sees them
// under each module resolution (js/test_bundlers.mjs and
// js/test_package.mjs run tsc --strict on it): every name of each entry
// resolves with its type, out may be undefined, and a Float64Array is
// refused.
import { initSync, load, simdSupported, type Exp2f, type LoadOptions } from "exp2f/load";
import { exp2f, exp2fArray, load as loadMain } from "exp2f";
import { exp2fArray as exp2fArrayInline, simd as simdInline } from "exp2f/inline";

export async function use(): Promise<number> {
    const options: LoadOptions = { simd: simdSupported(), wasm: { href: "https://example.invalid/exp2f.wasm" } };
    const m: Exp2f = await load(options);
    const out: Float32Array = m.exp2fArray(new Float32Array(4), new Float32Array(4));
    // @ts-expect-error exp2fArray takes a Float32Array only
    m.exp2fArray(new Float64Array(4));
    const simd: boolean = (await loadMain()).simd && m.simd && simdInline;
    const maybe: Float32Array | undefined = simd ? out : undefined;
    const ys: Float32Array = exp2fArray(out, maybe);
    const zs: Float32Array = exp2fArrayInline(ys, maybe);
    const now: Exp2f = initSync(new ArrayBuffer(0), { simd: false });
    return m.exp2f(0.5) + exp2f(out[0]) + ys[0] + zs[0] + now.exp2f(1) + (simd ? 1 : 0);
}
