// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// boot.mjs - loads the browser test's page module and posts the error
// that stops it, if one does (a module that fails to load or evaluate
// runs none of its own code).
async function post(body) {
    await fetch("/result", { method: "POST", body: JSON.stringify(body) });
}
addEventListener("unhandledrejection", (e) => post({ error: `page: ${e.reason?.message ?? e.reason}` }));
try {
    await import("/page.mjs");
} catch (e) {
    await post({ error: `page: ${e?.message ?? e}` });
}
