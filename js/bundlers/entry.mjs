// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// entry.mjs - the page that webpack and Vite bundle (js/test_bundlers.mjs):
// the package as an application imports it, the loader statically and the
// convenience module dynamically.  It checks the bits of each instance with
// browser/checks.mjs and posts the lines, or the error that stopped it, to
// /result/BUNDLER of the test server.
import { load } from "exp2f/load";
import { runChecks } from "./checks.mjs";

const bundler = location.pathname.split("/")[1];
const post = (body) => fetch(`/result/${bundler}`, { method: "POST", body: JSON.stringify(body) });

async function main() {
    const samples = await (await fetch("/samples.json")).json();
    const ready = await import("exp2f");
    const lines = [{ ok: ready.simd === true, what: `${bundler}: exp2f chose the SIMD128 module (${ready.simd})` }];
    lines.push(...runChecks(`${bundler}, exp2f`, ready, samples));
    lines.push(...runChecks(`${bundler}, load({ simd: false })`, await load({ simd: false }), samples));
    // The caller's URL: the package's portable file, served apart from the bundle.
    const url = new URL("/pkg/exp2f.wasm", location.href);
    lines.push(...runChecks(`${bundler}, load({ wasm: an absolute URL string })`, await load({ wasm: url.href }), samples));
    return lines;
}
main().then((lines) => post({ lines }), (e) => post({ error: `${e?.message ?? e}` }));
