// Serves build-web/ on a free loopback port and drives the page in headless Chromium.
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const ROOT = path.resolve(__dirname, "..", "..");
const SITE = path.join(ROOT, "build-web");
// Pictures the tests take, beside the compiler's files (never in the site).
const SHOTS = path.join(ROOT, "build-web-obj", "shots");

// `options.dir`: the folder to serve (build-web/ by default); `options.isolated: false` leaves out the
// cross-origin isolation headers.
async function startServer(options = {}) {
  const args = [path.join(ROOT, "web", "serve.py"), "--port", process.env.LQ_WEB_PORT || "0",
    "--dir", options.dir || SITE, "--quiet"];
  if (options.isolated === false) args.push("--no-isolation");
  const proc = spawn("python3", args, { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    let text = "";
    proc.stdout.on("data", (d) => {
      text += d;
      const m = text.match(/on (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) resolve(m[1]);
    });
    proc.on("exit", (code) => reject(new Error("the web server stopped (" + code + ")")));
  });
  return { url, stop: () => proc.kill() };
}

async function launch() {
  return puppeteer.launch({
    executablePath: process.env.LQ_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
      "--autoplay-policy=user-gesture-required", "--disable-background-timer-throttling"],
  });
}

// A store name of its own for every page that must not share progress.
let counter = 0;
function storeName(what) {
  return what + "-" + process.pid + "-" + (++counter);
}

async function openGame(browser, base, query, viewport) {
  const page = await browser.newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  page.on("console", (m) => { if (process.env.LQ_WEB_VERBOSE) console.log("page:", m.text()); });
  await page.setViewport(viewport || { width: 540, height: 960, deviceScaleFactor: 1 });
  await page.goto(base + "index.html" + query);
  return page;
}

// The game's own state (see lq_web_probe in the program).
async function probe(page) {
  return page.evaluate(() => (Module.calledRun ? JSON.parse(UTF8ToString(Module._lq_web_probe())) : null));
}

async function waitForGame(page, pred, what, timeout = 30000) {
  const start = Date.now();
  let last = null;
  while (Date.now() - start < timeout) {
    last = await probe(page).catch(() => null);
    if (last && pred(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error("timed out waiting for " + what + "; last state: " + JSON.stringify(last) +
    (page.errors.length ? "; page errors: " + page.errors.join(" | ") : ""));
}

// Game screen pixels (origin bottom left of the game viewport) to page CSS pixels.
async function screenToPage(page, points, state) {
  return page.evaluate((pts, vp) => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    const kx = r.width / c.width, ky = r.height / c.height;
    return pts.map(([x, y]) => [r.left + (x + vp[0]) * kx, r.top + (vp[1] + vp[3] - y) * ky]);
  }, points, state.viewport);
}

// Drags one finger from the hand along level 1's hint path, as a player would.
async function dragAlongHint(page, state) {
  const cdp = await page.createCDPSession();
  const points = await screenToPage(page, [state.hand, ...state.route], state);
  const touch = (type, [x, y]) => cdp.send("Input.dispatchTouchEvent",
    { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
  await touch("touchStart", points[0]);
  // The hand follows the finger at its own speed: move about 4 game units a second, then let it
  // catch up at each bend.
  const pxPerUnit = state.pixelsPerUnit *
    (await page.evaluate(() => { const c = document.getElementById("canvas"); return c.getBoundingClientRect().width / c.width; }));
  let at = points[0];
  for (const to of points.slice(1)) {
    const dist = Math.hypot(to[0] - at[0], to[1] - at[1]);
    const steps = Math.max(1, Math.ceil(dist / (pxPerUnit * 4 / 60)));
    for (let i = 1; i <= steps; i++) {
      await touch("touchMove", [at[0] + (to[0] - at[0]) * i / steps, at[1] + (to[1] - at[1]) * i / steps]);
      await new Promise((r) => setTimeout(r, 16));
    }
    at = to;
    await new Promise((r) => setTimeout(r, 400));
  }
  await touch("touchEnd", at);
}

// A folder that serves as a copy of the built site (links to its files, but `without` these).
function siteCopy(without = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "lq-web-site-"));
  for (const f of fs.readdirSync(SITE))
    if (!without.includes(f)) fs.symlinkSync(path.join(SITE, f), path.join(dir, f));
  return dir;
}

// Writes a screenshot (base64 PNG) into SHOTS; returns its path.
function keepShot(name, b64) {
  fs.mkdirSync(SHOTS, { recursive: true });
  const file = path.join(SHOTS, name);
  fs.writeFileSync(file, Buffer.from(b64, "base64"));
  return path.relative(ROOT, file);
}

module.exports = { ROOT, SITE, siteCopy, keepShot, startServer, launch, storeName, openGame, probe, waitForGame, screenToPage, dragAlongHint };
