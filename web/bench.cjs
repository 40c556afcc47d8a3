// The browser version's budgets, measured in headless Chromium on this machine:
//  - download: larkenquest.wasm + .js + .worker.js + .data + index.html, gzip-compressed as the web
//    server sends them, against 6 MB;
//  - first level drawn: from navigation to the first frame of level 1 on screen, against 3 s (the
//    median of a few loads of a fresh store, browser cache off);
//  - frames on level 1: animation frames the game ran per second over 5 s, against 60.
// Each figure is printed with its ratio to the budget (below 1 is within it).
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const h = require("./tests/harness.cjs");

(async () => {
  const site = path.join(h.ROOT, "build-web");
  let bytes = 0;
  for (const f of ["larkenquest.wasm", "larkenquest.js", "larkenquest.worker.js", "larkenquest.data", "index.html",
    "manifest.webmanifest", "icon.svg"])
    bytes += zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 6 }).length;
  const MB = 1024 * 1024;
  console.log(`download: ${(bytes / MB).toFixed(2)} MB compressed (budget 6 MB, ratio ${(bytes / (6 * MB)).toFixed(2)})`);

  const server = await h.startServer();
  const browser = await h.launch();
  try {
    const times = [];
    for (let i = 0; i < 5; i++) {
      const page = await browser.newPage();
      await page.setCacheEnabled(false);
      await page.setViewport({ width: 540, height: 960 });
      await page.goto(server.url + "index.html?data=" + h.storeName("bench"));
      await h.waitForGame(page, (s) => s.frames >= 1 && s.level === "lv1", "level 1");
      times.push(await page.evaluate(() => window.lqDrawnAt));
      if (i < 4) await page.close();
      else {
        await h.waitForGame(page, (s) => s.frames >= 60, "a second of play");
        const a = await h.probe(page);
        const costA = await page.evaluate(() => [Module.lqFrameMs, Module.lqFrameCount]);
        const t0 = Date.now();
        await new Promise((r) => setTimeout(r, 5000));
        const b = await h.probe(page);
        const costB = await page.evaluate(() => [Module.lqFrameMs, Module.lqFrameCount]);
        const ms = (costB[0] - costA[0]) / (costB[1] - costA[1]);
        const fps = (b.frames - a.frames) / ((Date.now() - t0) / 1000);
        times.sort((x, y) => x - y);
        const first = times[2] / 1000;
        console.log(`first level drawn: ${first.toFixed(2)} s after navigation (median of 5: ${times.map((t) => (t / 1000).toFixed(2)).join(" ")}; budget 3 s, ratio ${(first / 3).toFixed(2)})`);
        console.log(`level 1: ${fps.toFixed(1)} frames per second (budget 60, ratio ${(60 / fps).toFixed(2)}); ` +
          `the game's work ${ms.toFixed(2)} ms a frame (ratio to 16.67 ms: ${(ms / 16.67).toFixed(2)})`);
        await page.close();
      }
    }
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => {
  console.error("web bench: " + e.message);
  process.exit(1);
});
