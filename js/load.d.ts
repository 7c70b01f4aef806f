// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// Types of exp2f/load for TypeScript's node10 module resolution, which
// ignores package.json's "exports" and looks for load.d.ts beside it: those
// of load.mjs (load.d.mts).  The other resolutions find load.d.mts through
// "exports".
export * from "./load.mjs";
