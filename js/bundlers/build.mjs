// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// build.mjs - bundles entry.mjs with webpack 5 into dist-webpack/ (main.js,
// public path /webpack/) and with Vite into dist-vite/ (index.html, base
// /vite/), through their Node APIs, in production mode with no configuration
// beyond where the files go.  Prints a JSON object: for each bundler the
// warnings and errors it reported, as lines.
import path from "node:path";
import { fileURLToPath } from "node:url";
import webpack from "webpack";
import { build as viteBuild, createLogger } from "vite";

const here = path.dirname(fileURLToPath(import.meta.url));
const report = {};

report.webpack = await new Promise((resolve) => {
    webpack({
        mode: "production",
        context: here,
        entry: "./entry.mjs",
        output: { path: path.join(here, "dist-webpack"), filename: "main.js", publicPath: "/webpack/", clean: true },
    }, (error, stats) => {
        if (error) return resolve({ errors: [String(error.message ?? error)], warnings: [] });
        const { errors, warnings } = stats.toJson({ all: false, errors: true, warnings: true });
        const text = (w) => `${w.moduleName ?? ""} ${w.message}`.trim().split("\n")[0];
        resolve({ errors: errors.map(text), warnings: warnings.map(text) });
    });
});

const vite = { errors: [], warnings: [] };
const logger = createLogger("warn");
logger.warn = (message) => vite.warnings.push(String(message).split("\n")[0]);
logger.warnOnce = logger.warn;
logger.error = (message) => vite.errors.push(String(message).split("\n")[0]);
try {
    await viteBuild({
        configFile: false,
        root: here,
        base: "/vite/",
        logLevel: "warn",
        customLogger: logger,
        build: { outDir: path.join(here, "dist-vite"), emptyOutDir: true },
    });
} catch (e) {
    vite.errors.push(String(e?.message ?? e).split("\n")[0]);
}
report.vite = vite;

console.log(JSON.stringify(report));
