// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// page.mjs - the browser test's page: the convenience module, both modules
// through the loader and inline.mjs (compiled at once, on the main thread)
// here, the convenience module in a module Worker, the loader in a module
// service worker; posts every line to the test server's /result (boot.mjs
// posts the error that stops it).
import * as main from "/pkg/exp2f.mjs";
import * as inline from "/pkg/inline.mjs";
import { runChecks } from "/checks.mjs";

async function post(body) {
    await fetch("/result", { method: "POST", body: JSON.stringify(body) });
}

const samples = await (await fetch("/samples.json")).json();
const lines = [{ ok: main.simd === true, what: `page: exp2f.mjs chose the SIMD128 module (${main.simd})` }];
lines.push(...runChecks("page, exp2f.mjs", main, samples));
lines.push(...runChecks("page, load({ simd: false })", await main.load({ simd: false }), samples));
lines.push(...runChecks("page, inline.mjs", inline, samples));

const worker = new Worker("/worker.mjs", { type: "module" });
lines.push(...await new Promise((resolve) => {
    worker.onmessage = (e) => resolve(e.data);
    worker.onerror = (e) => resolve([{ ok: false, what: `module Worker: ${e.message ?? "failed to load"}` }]);
}));

const registration = await navigator.serviceWorker.register("/sw.mjs", { type: "module", scope: "/" });
const active = registration.active ?? await new Promise((resolve) => {
    const sw = registration.installing ?? registration.waiting;
    sw.addEventListener("statechange", () => { if (sw.state === "activated") resolve(sw); });
});
lines.push(...await new Promise((resolve) => {
    navigator.serviceWorker.onmessage = (e) => resolve(e.data);
    active.postMessage("run");
}));
await post({ lines });
