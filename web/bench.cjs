// The browser version's budgets, measured in headless Chromium on this machine:
//  - download: larkenquest.wasm + .js + .worker.js + .data + index.html, gzip-compressed as the web
//    server sends them, against 6 MB;
//  - first level drawn: from navigation to the first frame of level 1 on screen, against 3 s (the
//    median of a few loads of a fresh store, browser cache off);
//  - frames on level 1: animation frames the game ran per second over 5 s, against 60, beside the
//    same level in a quarter of the pixels and a bare WebGL canvas, in the same run (on a busy machine
//    the software GPU's fill rate, not the game, is what falls behind).
// Each figure is printed with its ratio to the budget (below 1 is within it), and the machine's load.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const h = require("./tests/harness.cjs");

// Level 1 in a viewport of w x h: frames the game ran per second over 5 s and its own work a frame.
async function levelOneFrames(browser, base, w, hgt) {
  const page = await h.openGame(browser, base, "?data=" + h.storeName("frames"), { width: w, height: hgt });
  await h.waitForGame(page, (s) => s.frames >= 60 && s.level === "lv1", "a second of level 1");
  const cost = () => page.evaluate(() => [Module.lqFrameMs, Module.lqFrameCount]);
  const a = await h.probe(page), costA = await cost(), t0 = Date.now();
  await new Promise((r) => setTimeout(r, 5000));
  const b = await h.probe(page), costB = await cost();
  await page.close();
  return { fps: (b.frames - a.frames) / ((Date.now() - t0) / 1000), ms: (costB[0] - costA[0]) / (costB[1] - costA[1]) };
}

// Animation frames per second of a page that only clears a 540x960 WebGL canvas, over 5 s.
async function bareCanvasFps(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960 });
  await page.setContent('<body style="margin:0"><canvas width="540" height="960"></canvas></body>');
  const fps = await page.evaluate(() => new Promise((done) => {
    const gl = document.querySelector("canvas").getContext("webgl2");
    let n = 0, t0 = 0;
    const tick = (t) => {
      gl.clearColor((n % 60) / 60, 0.3, 0.5, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      if (!t0) t0 = t;
      else n++;
      if (t - t0 < 5000) requestAnimationFrame(tick);
      else done(n / ((t - t0) / 1000));
    };
    requestAnimationFrame(tick);
  }));
  await page.close();
  return fps;
}

(async () => {
  console.log(`load average: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")} on ${os.cpus().length} cores`);
  const site = h.SITE;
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
      await page.close();
    }
    times.sort((x, y) => x - y);
    const first = times[2] / 1000;
    console.log(`first level drawn: ${first.toFixed(2)} s after navigation (median of 5: ${times.map((t) => (t / 1000).toFixed(2)).join(" ")}; budget 3 s, ratio ${(first / 3).toFixed(2)})`);

    const full = await levelOneFrames(browser, server.url, 540, 960);
    const quarter = await levelOneFrames(browser, server.url, 270, 480);
    const bare = await bareCanvasFps(browser);
    console.log(`level 1: ${full.fps.toFixed(1)} frames per second (budget 60, ratio ${(60 / full.fps).toFixed(2)}); ` +
      `the game's work ${full.ms.toFixed(2)} ms a frame (ratio to 16.67 ms: ${(full.ms / 16.67).toFixed(2)})`);
    console.log(`  same run, same browser: level 1 in a quarter of the pixels (270x480) ${quarter.fps.toFixed(1)} ` +
      `(ratio ${(quarter.fps / full.fps).toFixed(2)}), a bare WebGL canvas of 540x960 ${bare.toFixed(1)} ` +
      `(ratio ${(bare / full.fps).toFixed(2)}); below 60 at full size but 60 in a quarter of the pixels is the ` +
      `software GPU's fill rate on this machine, not the game`);
    console.log(`load average: ${os.loadavg().map((l) => l.toFixed(1)).join(" ")}`);
  } finally {
    await browser.close();
    server.stop();
  }
})().catch((e) => {
  console.error("web bench: " + e.message);
  process.exit(1);
});
