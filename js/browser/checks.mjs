// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// checks.mjs - the checks that the browser test (test_browser.mjs) runs in
// a page, a module Worker and a service worker: exp2fArray and exp2f of one
// instance against the model's committed sample digests (a stride through
// all 2^32 patterns and the edges of every range), and pinned results.

// FNV-1a-64 over 32-bit words, NaNs folded to 0x7fc00000 (model/digest.h),
// on the two 32-bit halves of the state: the prime is 2^40 + 0x1b3.  As 16
// hex digits.  (Node's test of the module, test_exp2f_module.mjs, uses it
// too.)
export function digest(words) {
    let hi = 0xcbf29ce4, lo = 0x84222325;
    for (let i = 0; i < words.length; i++) {
        let w = words[i];
        if ((w & 0x7fffffff) > 0x7f800000) w = 0x7fc00000;
        lo = (lo ^ w) >>> 0;
        const t = lo * 0x1b3;
        hi = (Math.imul(hi, 0x1b3) + Math.floor(t / 4294967296) + (lo << 8)) >>> 0;
        lo = t >>> 0;
    }
    return hi.toString(16).padStart(8, "0") + lo.toString(16).padStart(8, "0");
}
const hex = (b) => "0x" + (b >>> 0).toString(16).padStart(8, "0");

// Lines of { ok, what } for one instance ({ exp2f, exp2fArray, simd }).
export function runChecks(name, { exp2f, exp2fArray, simd }, samples) {
    const lines = [];
    for (const s of samples) {
        const patterns = new Uint32Array(s.count);
        for (let i = 0; i < s.count; i++) patterns[i] = (s.first + i * s.stride) >>> 0;
        const xs = new Float32Array(patterns.buffer);
        const out = new Float32Array(s.count);
        const batch = digest(new Uint32Array(exp2fArray(xs, out).buffer));
        for (let i = 0; i < s.count; i++) out[i] = exp2f(xs[i]);
        const scalar = digest(new Uint32Array(out.buffer));
        lines.push({ ok: batch === s.digest && scalar === s.digest,
                     what: `${name} (${simd ? "simd128" : "portable"}) ${s.what}: exp2fArray ${batch}, exp2f ${scalar}, the model's ${s.digest}` });
    }
    const bits = (x) => new Uint32Array(Float32Array.of(x).buffer)[0];
    const pinned = [[0.5, 0x3fb504f3], [0.16390107572078705, 0x3f8f6665], [-149.5, 0x00000001], [-Infinity, 0], [Infinity, 0x7f800000]];
    const wrong = pinned.filter(([x, want]) => bits(exp2f(x)) !== want).map(([x]) => `exp2f(${x}) = ${hex(bits(exp2f(x)))}`);
    lines.push({ ok: wrong.length === 0, what: `${name}: pinned results${wrong.length ? ": " + wrong.join(", ") : ""}` });
    return lines;
}
