// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// entry-node.mjs - what esbuild bundles as CommonJS for Node
// (js/test_bundlers.mjs), where import.meta is {}: the bundle must load,
// the loader take bytes and refuse to guess the packaged files' URL with
// its own message, and exp2f/inline be ready.  Prints one JSON line.
import { readFileSync } from "node:fs";
import { load } from "exp2f/load";
import * as inline from "exp2f/inline";

const bits = (x) => new Uint32Array(Float32Array.of(x).buffer)[0].toString(16);
async function main() {
    const fromBytes = await load({ wasm: readFileSync("node_modules/exp2f/exp2f.wasm") });
    const packaged = await load().then(() => "loaded", (e) => e.message);
    return { bytes: bits(fromBytes.exp2f(0.5)), inline: bits(inline.exp2f(0.5)), packaged };
}
main().then((result) => console.log(JSON.stringify(result)), (e) => console.log(JSON.stringify({ error: e.message })));
