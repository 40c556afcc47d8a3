// The loading cover: its bar follows the program's download as well as the resources', and a file
// that does not come is said on the page instead of a bar that waits forever.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const h = require("./harness.cjs");

const cover = (page) => page.evaluate(() => ({
  state: document.body.getAttribute("data-lq"),
  bar: document.getElementById("lq-bar").style.width,
  text: document.getElementById("lq-status").textContent,
  sizes: [Module.lqDataBytes, Module.lqWasmBytes],
}));

test("the bar stays short of full while the program is still downloading", async () => {
  const server = await h.startServer();
  const browser = await h.launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 360, height: 640 });
    // Hold the program back until the resources are in.
    await page.setRequestInterception(true);
    let held = null;
    page.on("request", (r) => (/larkenquest\.wasm$/.test(r.url()) ? (held = r) : r.continue()));
    await page.goto(server.url + "index.html?data=" + h.storeName("loading"));
    await page.waitForFunction(() => performance.getEntriesByType("resource").some((e) => /larkenquest\.data$/.test(e.name)),
      { timeout: 30000 });
    await page.waitForFunction(() => parseInt(document.getElementById("lq-bar").style.width, 10) > 0, { timeout: 10000 });
    const waiting = await cover(page);
    assert.ok(held, "the program was never asked for");
    const [data, wasm] = waiting.sizes;
    assert.ok(data > 0 && wasm > 0, "the page does not know the download sizes: " + JSON.stringify(waiting.sizes));
    assert.strictEqual(waiting.bar, Math.floor((100 * data) / (data + wasm)) + "%",
      "with only the resources in, the bar shows their share");
    assert.strictEqual(waiting.text, "Loading");
    assert.strictEqual(waiting.state, "loading");

    await held.continue();
    await page.waitForFunction(() => document.body.getAttribute("data-lq") === "running", { timeout: 30000 });
    assert.strictEqual((await cover(page)).bar, "100%");
    await page.close();
  } finally {
    await browser.close();
    server.stop();
  }
});

test("a site that lacks the program or its resources says which file did not come", async () => {
  const browser = await h.launch();
  try {
    for (const [missing, said] of [["larkenquest.wasm", /could not be loaded: larkenquest\.wasm: HTTP 404/],
      ["larkenquest.data", /could not be loaded: .*larkenquest\.data/],
      ["larkenquest.js", /could not be downloaded \(larkenquest\.js\)/]]) {
      const site = h.siteCopy([missing]);
      const server = await h.startServer({ dir: site });
      try {
        const page = await browser.newPage();
        await page.goto(server.url + "index.html?data=" + h.storeName("broken"));
        await page.waitForFunction(() => document.body.getAttribute("data-lq") === "failed", { timeout: 30000 })
          .catch(() => {});
        const seen = await cover(page).catch(() => ({}));
        assert.strictEqual(seen.state, "failed", missing + " missing: " + JSON.stringify(seen));
        assert.match(seen.text, said);
        await page.close();
      } finally {
        server.stop();
        fs.rmSync(site, { recursive: true, force: true });
      }
    }
  } finally {
    await browser.close();
  }
});
