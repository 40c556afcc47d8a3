// The browser has no video decoder: the promotion tile of the result popups shows the promoted
// game's icon and name, fetched from the catalogue the site's remote configuration names. And a host
// without cross-origin isolation gets a page that says what it needs instead of a broken game.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const h = require("./harness.cjs");

// A small PNG: a sun-coloured disc on blue, so that it is easy to see in the screenshot.
function iconPng(size) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([len, body, sum]);
  };
  const rows = [];
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 4);
    for (let x = 0; x < size; x++) {
      const inside = Math.hypot(x - size / 2, y - size / 2) < size * 0.36;
      row.set(inside ? [243, 184, 60, 255] : [40, 90, 200, 255], 1 + x * 4);
    }
    rows.push(row);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", ihdr),
    chunk("IDAT", zlib.deflateSync(Buffer.concat(rows))), chunk("IEND", Buffer.alloc(0))]);
}

// The built site plus what its host adds: settings.json (the remote configuration's address), the
// configuration with the catalogue, and the promoted game's icon beside where its video would be.
function makeSite() {
  const dir = h.siteCopy();
  fs.mkdirSync(path.join(dir, "promo"));
  fs.writeFileSync(path.join(dir, "promo", "seven.png"), iconPng(128));
  return dir;
}

test("the promotion tile shows the promoted game's icon and name", { timeout: 180000 }, async () => {
  const site = makeSite();
  const server = await h.startServer({ dir: site });
  const browser = await h.launch();
  try {
    fs.writeFileSync(path.join(site, "settings.json"), JSON.stringify({ "remoteconfig.url": server.url + "config.json" }));
    fs.writeFileSync(path.join(site, "config.json"), JSON.stringify({
      ad_inhouse: `7-${server.url}promo/seven.mp4-https://games.example/seven-Sunny Seven`,
    }));
    const data = h.storeName("promo");
    const page = await h.openGame(browser, server.url, "?data=" + data);
    let state = await h.waitForGame(page, (s) => s.screen === "play" && s.level === "lv1" && s.hand && s.frames >= 30,
      "level 1 to be played");
    // The icon is fetched (no video: nothing here could play one) and kept in the store's folder.
    await page.waitForFunction((dir) => FS.analyzePath(dir + "/icon7.png").exists, { timeout: 30000 }, "/lq/" + data);
    assert.strictEqual(await page.evaluate((dir) => FS.analyzePath(dir + "/cache7.mp4").exists, "/lq/" + data), false);

    await h.dragAlongHint(page, state);
    await h.waitForGame(page, (s) => s.screen === "win", "the win popup", 20000);
    state = await h.waitForGame(page, (s) => s.promo && s.promo.shown && s.promo.name === "Sunny Seven",
      "the promotion tile with the icon and name", 10000);
    await new Promise((r) => setTimeout(r, 500)); // past its scale-in
    const shot = await page.screenshot({ encoding: "base64", clip: { x: 0, y: 0, width: 540, height: 960 } });
    const kept = h.keepShot("promo-browser.png", shot);
    // The icon's colours are on the screen.
    const sunny = await page.evaluate(async (b64) => {
      const img = new Image();
      await new Promise((ok, bad) => { img.onload = ok; img.onerror = bad; img.src = "data:image/png;base64," + b64; });
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      let sun = 0, sky = 0;
      for (let i = 0; i < px.length; i += 4) {
        if (Math.abs(px[i] - 243) < 12 && Math.abs(px[i + 1] - 184) < 12 && Math.abs(px[i + 2] - 60) < 12) sun++;
        if (Math.abs(px[i] - 40) < 12 && Math.abs(px[i + 1] - 90) < 12 && Math.abs(px[i + 2] - 200) < 12) sky++;
      }
      return { sun, sky };
    }, shot);
    assert.ok(sunny.sky > 500, "the icon is not on the screen (" + kept + "): " + JSON.stringify(sunny));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  } finally {
    await browser.close();
    server.stop();
    fs.rmSync(site, { recursive: true, force: true });
  }
});

test("without cross-origin isolation the page says what its server must send and starts nothing", async () => {
  const server = await h.startServer({ isolated: false });
  const browser = await h.launch();
  try {
    const page = await h.openGame(browser, server.url, "");
    await page.waitForFunction(() => document.body.getAttribute("data-lq") === "not-isolated", { timeout: 10000 });
    const said = await page.evaluate(() => ({
      text: document.getElementById("lq-status").textContent,
      game: performance.getEntriesByType("resource").some((e) => /larkenquest\.js/.test(e.name)),
    }));
    assert.match(said.text, /Cross-Origin-Opener-Policy: same-origin/);
    assert.match(said.text, /Cross-Origin-Embedder-Policy: require-corp/);
    assert.strictEqual(said.game, false, "the game's script was loaded anyway");
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  } finally {
    await browser.close();
    server.stop();
  }
});
