// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// sw.mjs - the browser test in a module service worker, where top-level
// await is refused: the explicit loader.
import { load } from "/pkg/load.mjs";
import { runChecks } from "/checks.mjs";

self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("message", (event) => {
    event.waitUntil((async () => {
        let lines;
        try {
            const samples = await (await fetch("/samples.json")).json();
            lines = runChecks("service worker, load()", await load(), samples);
        } catch (e) {
            lines = [{ ok: false, what: `service worker: ${e.message}` }];
        }
        event.source.postMessage(lines);
    })());
});
