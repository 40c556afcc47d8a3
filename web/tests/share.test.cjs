// Sharing the won level's picture from the page: through the Web Share API where the browser has
// it, else as a download of the PNG; and what the browser keeps between visits is the progress, not
// the art or the pictures.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const h = require("./harness.cjs");

let server, browser;
test.before(async () => {
  server = await h.startServer();
  browser = await h.launch();
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

// Taps the game's screen point (game screen pixels) with one finger.
async function tap(page, point, state) {
  const [[x, y]] = await h.screenToPage(page, [point], state);
  const cdp = await page.createCDPSession();
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  await new Promise((r) => setTimeout(r, 50));
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

test("the share button hands the PNG to the Web Share API, or downloads it without one", { timeout: 120000 }, async () => {
  const data = h.storeName("share");
  const page = await h.openGame(browser, server.url, "?data=" + data);
  let state = await h.waitForGame(page, (s) => s.screen === "play" && s.level === "lv1" && s.hand && s.frames >= 30,
    "level 1 to be played");
  await h.dragAlongHint(page, state);
  state = await h.waitForGame(page, (s) => s.screen === "win" && s.share, "the win popup's share button", 20000);
  await new Promise((r) => setTimeout(r, 1000)); // the popup's entrance

  // What the page handed on: the file's name, type and first bytes, and by which way.
  const catchHandOver = (withShare) => page.evaluate((withShare) => {
    window.lqHanded = null;
    const keep = (how, name, type, blob) => blob.arrayBuffer().then((b) => {
      window.lqHanded = { how, name, type, size: b.byteLength, head: Array.from(new Uint8Array(b).slice(0, 8)) };
    });
    if (withShare) {
      navigator.canShare = (d) => !!(d && d.files && d.files.length);
      navigator.share = (d) => keep("share", d.files[0].name, d.files[0].type, d.files[0]);
    } else {
      delete navigator.canShare;
      delete navigator.share;
      navigator.canShare = undefined;
      navigator.share = undefined;
    }
    HTMLAnchorElement.prototype.click = function () {
      fetch(this.href).then((r) => r.blob()).then((b) => keep("download", this.download, b.type, b));
    };
  }, withShare);

  for (const withShare of [true, false]) {
    await catchHandOver(withShare);
    await tap(page, state.share, state);
    await page.waitForFunction(() => window.lqHanded, { timeout: 15000 });
    const handed = await page.evaluate(() => window.lqHanded);
    assert.strictEqual(handed.how, withShare ? "share" : "download");
    assert.match(handed.name, /\.png$/);
    assert.strictEqual(handed.type, "image/png");
    assert.deepStrictEqual(handed.head, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], "not a PNG");
    assert.ok(handed.size > 10000, "a picture of " + handed.size + " bytes");
    await new Promise((r) => setTimeout(r, 1000));
  }

  // The store the browser keeps: progress and settings, no rasterised art and no shared pictures.
  await page.evaluate(() => Module.lqStore.whenFlushed());
  const files = await page.evaluate((dir) => {
    const out = [];
    const walk = (d) => {
      for (const n of FS.readdir(d)) {
        if (n === "." || n === "..") continue;
        const p = d + "/" + n;
        const st = FS.stat(p);
        if (FS.isDir(st.mode)) walk(p);
        else out.push([p.slice(dir.length + 1), st.size]);
      }
    };
    walk(dir);
    return out;
  }, "/lq/" + data);
  const listed = JSON.stringify(files);
  assert.ok(files.some(([f]) => /^progress\.db/.test(f)), listed);
  assert.ok(!files.some(([f]) => /^cache\/|\.(raster|png)$/.test(f)), "cache or pictures in the kept store: " + listed);
  assert.ok(files.reduce((n, [, size]) => n + size, 0) < 512 * 1024, "the kept store is large: " + listed);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
