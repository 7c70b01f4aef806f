// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// entry-inline.mjs - the page that esbuild and Rollup bundle
// (js/test_bundlers.mjs): exp2f/inline, which needs no .wasm file beside
// the bundle, its initSync on bytes the page fetched, and the loader given
// an absolute URL.  It checks the bits of each instance with
// browser/checks.mjs and posts the lines, or the error that stopped it, to
// /result/BUNDLER of the test server.
import * as ready from "exp2f/inline";
import { load } from "exp2f/load";
import { runChecks } from "./checks.mjs";

const bundler = location.pathname.split("/")[1];
const post = (body) => fetch(`/result/${bundler}`, { method: "POST", body: JSON.stringify(body) });

async function main() {
    const samples = await (await fetch("/samples.json")).json();
    const lines = [{ ok: ready.simd === true, what: `${bundler}: exp2f/inline chose the SIMD128 module (${ready.simd})` }];
    lines.push(...runChecks(`${bundler}, exp2f/inline`, ready, samples));
    const url = new URL("/pkg/exp2f.wasm", location.href);
    const bytes = await (await fetch(url)).arrayBuffer();
    lines.push(...runChecks(`${bundler}, initSync(bytes)`, ready.initSync(bytes), samples));
    lines.push(...runChecks(`${bundler}, load({ wasm: an absolute URL string })`, await load({ wasm: url.href }), samples));
    return lines;
}
main().then((lines) => post({ lines }), (e) => post({ error: `${e?.message ?? e}` }));
