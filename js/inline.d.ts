// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// Types of exp2f/inline for TypeScript's node10 module resolution, which
// ignores package.json's "exports" and looks for inline.d.ts beside it:
// those of inline.mjs (inline.d.mts).
export * from "./inline.mjs";
