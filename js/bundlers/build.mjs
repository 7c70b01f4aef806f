// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// build.mjs - bundles entry.mjs with webpack 5 into dist-webpack/ (main.js,
// public path /webpack/) and with Vite into dist-vite/ (index.html, base
// /vite/); entry-inline.mjs with esbuild and with Rollup (its one plugin
// node-resolve, which finds packages) into dist-esbuild/ and dist-rollup/
// (main.js, an ES module); and entry-node.mjs with esbuild as CommonJS for
// Node into dist-esbuild-cjs/main.cjs.  Through their Node APIs, minified
// or in production mode, with no configuration beyond where the files go.
// Prints a JSON object: for each bundle the warnings and errors reported,
// as lines.
import path from "node:path";
import { fileURLToPath } from "node:url";
import webpack from "webpack";
import { build as viteBuild, createLogger } from "vite";
import * as esbuild from "esbuild";
import { rollup } from "rollup";
import { nodeResolve } from "@rollup/plugin-node-resolve";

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

const lines = (messages) => messages.map((m) => `${m.location?.file ?? ""} ${m.text}`.trim());
for (const [name, entry, format, platform, file] of [["esbuild", "entry-inline.mjs", "esm", "browser", "dist-esbuild/main.js"],
                                                     ["esbuild-cjs", "entry-node.mjs", "cjs", "node", "dist-esbuild-cjs/main.cjs"]]) {
    try {
        const { errors, warnings } = await esbuild.build({ absWorkingDir: here, entryPoints: [entry], bundle: true, minify: true,
                                                           format, platform, outfile: path.join(here, file), logLevel: "silent" });
        report[name] = { errors: lines(errors), warnings: lines(warnings) };
    } catch (e) {
        report[name] = { errors: lines(e.errors ?? [{ text: String(e?.message ?? e) }]), warnings: lines(e.warnings ?? []) };
    }
}

const rollupReport = { errors: [], warnings: [] };
try {
    const bundle = await rollup({ input: path.join(here, "entry-inline.mjs"), plugins: [nodeResolve()],
                                  onwarn: (w) => rollupReport.warnings.push(String(w.message).split("\n")[0]) });
    await bundle.write({ file: path.join(here, "dist-rollup", "main.js"), format: "es" });
    await bundle.close();
} catch (e) {
    rollupReport.errors.push(String(e?.message ?? e).split("\n")[0]);
}
report.rollup = rollupReport;

console.log(JSON.stringify(report));
