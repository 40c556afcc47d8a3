// The browser version in headless Chromium: it draws level 1 as the desktop does, a finger wins it,
// the progress survives a reload, stores stay apart, the bot wins the first levels, and the page
// behaves as a phone page should.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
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

// Share of pixels whose colour differs by more than `threshold` (0-255) in any channel.
async function differingShare(page, shotB64, goldenB64, threshold) {
  return page.evaluate(async (a, b, t) => {
    const load = (src) => new Promise((ok, bad) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = () => bad(new Error("an image did not decode"));
      img.src = "data:image/png;base64," + src;
    });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    if (ia.width !== ib.width || ia.height !== ib.height)
      return { size: [ia.width, ia.height, ib.width, ib.height] };
    const px = (img) => {
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const da = px(ia), db = px(ib);
    let bad = 0;
    for (let i = 0; i < da.length; i += 4) {
      if (Math.abs(da[i] - db[i]) > t || Math.abs(da[i + 1] - db[i + 1]) > t || Math.abs(da[i + 2] - db[i + 2]) > t)
        bad++;
    }
    return { share: bad / (da.length / 4) };
  }, shotB64, goldenB64, threshold);
}

test("level 1 is drawn as on the desktop, a finger along its hint wins it, and a reload opens level 2", async () => {
  const data = h.storeName("touch");
  const page = await h.openGame(browser, server.url, "?data=" + data);
  let state = await h.waitForGame(page, (s) => s.screen === "play" && s.level === "lv1" && s.hand && s.frames >= 30,
    "level 1 to be played");

  const shot = await page.screenshot({ encoding: "base64", clip: { x: 0, y: 0, width: 540, height: 960 } });
  const golden = fs.readFileSync(path.join(h.ROOT, "tests", "screenshots", "golden", "level_hud.png")).toString("base64");
  const diff = await differingShare(page, shot, golden, 48);
  const kept = h.keepShot("level_hud-browser.png", shot);
  assert.ok(diff.share !== undefined, "screenshot and golden image differ in size: " + JSON.stringify(diff.size));
  // The hint hand moves and WebGL rounds edges its own way; a wrong or missing layer is far more.
  assert.ok(diff.share <= 0.03, "level 1 differs from the desktop golden image in " +
    (100 * diff.share).toFixed(2) + "% of its pixels (the browser's picture: " + kept + ")");

  await h.dragAlongHint(page, state);
  state = await h.waitForGame(page, (s) => s.screen === "win", "the win popup", 20000);
  // The sound is on once a finger has touched the page (browsers keep it off until then).
  const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  assert.strictEqual(audio, "running");

  // Every write the game made is in IndexedDB once the page says so; then a reload goes on.
  await page.evaluate(() => Module.lqStore.whenFlushed());
  const flushed = await page.evaluate(() => [Module.lqStore.requested, Module.lqStore.flushed, Module.lqStore.error]);
  assert.ok(flushed[0] > 0 && flushed[1] === flushed[0] && !flushed[2], "store flushes: " + JSON.stringify(flushed));
  await page.reload();
  await h.waitForGame(page, (s) => s.screen === "play" && s.level === "lv2", "level 2 after the reload");
  assert.deepStrictEqual(page.errors, []);
  await page.close();

  // Another store name starts from the beginning; a bad one says so and uses the default store.
  const other = await h.openGame(browser, server.url, "?data=" + h.storeName("other"));
  await h.waitForGame(other, (s) => s.screen === "play" && s.level === "lv1", "level 1 in a fresh store");
  await other.close();
  const bad = await h.openGame(browser, server.url, "?data=../x");
  await h.waitForGame(bad, (s) => s.frames > 0, "the game with a bad store name");
  const log = await bad.evaluate(() => document.getElementById("lq-log").textContent);
  assert.match(log, /\?data=\.\.\/x is not a store name/);
  await bad.close();
});

test("?autoplay=1-12 wins levels 1 to 12 and writes its lines into #lq-log", { timeout: 600000 }, async () => {
  const page = await h.openGame(browser, server.url, "?autoplay=1-12&data=" + h.storeName("bot"));
  // The bot plays beside the page: the log fills level by level and the page keeps drawing.
  await page.waitForFunction(() => /^level 1: /m.test(document.getElementById("lq-log").textContent),
    { timeout: 120000, polling: 50 });
  assert.doesNotMatch(await page.evaluate(() => document.getElementById("lq-log").textContent), /total: /,
    "the log was written all at once");
  const frames = await page.evaluate(() => new Promise((done) => {
    let n = 0;
    const t0 = performance.now();
    const tick = () => (++n, performance.now() - t0 < 1000 ? requestAnimationFrame(tick) : done(n));
    requestAnimationFrame(tick);
  }));
  assert.ok(frames >= 10, "the page froze while the bot played (" + frames + " frames in a second)");
  await page.waitForFunction(() => /total: /.test(document.getElementById("lq-log").textContent),
    { timeout: 540000, polling: 1000 });
  const log = await page.evaluate(() => document.getElementById("lq-log").textContent);
  for (let n = 1; n <= 12; n++) assert.match(log, new RegExp("^level " + n + ": won in [0-9.]+ s$", "m"), log);
  assert.match(log, /^total: 12 won, 0 lost, [0-9.]+ s of play$/m);
  await page.close();

  // A range the game does not ship, or no range at all, is said in the log.
  for (const [query, said] of [["90-95", /level 90 is not shipped \(levels 1-80 are\)/],
    ["a-b", /--levels expects A-B/]]) {
    const bad = await h.openGame(browser, server.url, "?autoplay=" + query + "&data=" + h.storeName("badbot"));
    await bad.waitForFunction(() => /larkenquest: /.test(document.getElementById("lq-log").textContent),
      { timeout: 60000 });
    assert.match(await bad.evaluate(() => document.getElementById("lq-log").textContent), said);
    await bad.close();
  }
});

test("phone manners: 9:16 letterbox, no browser gestures, sharp on dense screens, pause when hidden, installable", async () => {
  // A landscape screen with two device pixels per CSS pixel.
  const page = await h.openGame(browser, server.url, "?data=" + h.storeName("phone"),
    { width: 1000, height: 600, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await h.waitForGame(page, (s) => s.screen === "play" && s.frames > 5, "the game on a landscape screen");
  const look = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { w: r.width, h: r.height, left: r.left, top: r.top, pw: c.width, ph: c.height,
      touch: getComputedStyle(c).touchAction, bodyTouch: getComputedStyle(document.body).touchAction,
      scroll: document.scrollingElement.scrollHeight > window.innerHeight,
      loading: getComputedStyle(document.getElementById("lq-loading")).display };
  });
  assert.strictEqual(look.h, 600);
  assert.ok(Math.abs(look.w / look.h - 9 / 16) < 0.01, "canvas " + look.w + "x" + look.h + " is not 9:16");
  assert.ok(Math.abs(look.left - (1000 - look.w) / 2) <= 1, "the canvas is not centred");
  assert.strictEqual(look.pw, look.w * 2, "the canvas is not drawn at the device pixel ratio");
  assert.strictEqual(look.touch, "none");
  assert.strictEqual(look.bodyTouch, "none");
  assert.strictEqual(look.scroll, false);
  assert.strictEqual(look.loading, "none", "the loading cover stays up after the first frame");

  // Hidden tab: the frames stop; shown again: they go on.
  const setHidden = (hidden) => page.evaluate((hid) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => hid });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hid ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  const a = await h.probe(page);
  await new Promise((r) => setTimeout(r, 500));
  const b = await h.probe(page);
  assert.ok(b.frames - a.frames <= 1, "the game went on while hidden (" + (b.frames - a.frames) + " frames)");
  assert.strictEqual(a.paused, true, "the game was not paused while hidden");
  await setHidden(false);
  // Shown again, it plays on, also when the window's own focus event does not come.
  await h.waitForGame(page, (s) => s.frames > b.frames + 10 && !s.paused, "the game playing after showing the tab again");

  // Installable: a manifest with a portrait start page and an icon that loads.
  const manifest = await page.evaluate(async () => {
    const href = document.querySelector("link[rel=manifest]").href;
    const m = await (await fetch(href)).json();
    const icon = await fetch(new URL(m.icons[0].src, href));
    return { m, iconOk: icon.ok, iconType: icon.headers.get("content-type") };
  });
  assert.strictEqual(manifest.m.orientation, "portrait");
  assert.strictEqual(manifest.m.display, "fullscreen");
  assert.ok(manifest.iconOk && /svg/.test(manifest.iconType), JSON.stringify(manifest));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
