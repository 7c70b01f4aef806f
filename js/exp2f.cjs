// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f.cjs - the exp2f package for CommonJS: require("exp2f").load()
// resolves to { exp2f, exp2fArray, simd }, as load.mjs's load() does.
"use strict";

exports.load = (options) => import("./load.mjs").then((m) => m.load(options));
exports.simdSupported = () => import("./load.mjs").then((m) => m.simdSupported());
