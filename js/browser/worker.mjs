// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// worker.mjs - the browser test in a module Worker: the convenience module
// (top-level await is allowed here).
import * as main from "/pkg/exp2f.mjs";
import { runChecks } from "/checks.mjs";

const samples = await (await fetch("/samples.json")).json();
postMessage(runChecks("module Worker, exp2f.mjs", main, samples));
