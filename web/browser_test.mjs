// Plays the built page in headless chromium on a phone viewport with touch, as a person would.
// Usage: node web/browser_test.mjs touch|autoplay WEB_DIR OUT_DIR
//   touch:    taps PLAY, draws Level1's route with touch moves along the route the page's own
//             route finder exports, holds and drags during the drive; passes when the level is
//             won, and after Next a reload shows the next level
//   autoplay: ?autoplay=1&levels=1 reaches its closing line with the level won; a reload on its
//             win panel shows the same level
// Fails on any page error and on a screenshot of one colour; prints the page's timings.
import { createRequire } from "node:module";
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const [mode, webArg, outDir] = process.argv.slice(2);
const webDir = path.resolve(webArg);
const require = createRequire(path.resolve(webDir, "../web-deps/node_modules/"));
const puppeteer = require("puppeteer-core");
fs.mkdirSync(outDir, { recursive: true });

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
const server = http.createServer((req, res) => {
  const file = path.join(webDir, decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/$/, "/index.html"));
  if (!file.startsWith(path.resolve(webDir)) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const base = `http://127.0.0.1:${server.address().port}/`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quillway-browser-"));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: profile,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--autoplay-policy=no-user-gesture-required"],
});
const page = await browser.newPage();
await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
const cdp = await page.createCDPSession();
const lines = [];
const errors = [];
let waiters = [];
page.on("console", (m) => {
  const text = m.text();
  lines.push(text);
  if (process.env.QW_WEB_VERBOSE) console.log("  page: " + text);
  waiters = waiters.filter((w) => !(w.re.test(text) && (w.resolve(text), true)));
});
page.on("pageerror", (e) => errors.push(String(e)));
page.on("response", (r) => { if (r.status() >= 400) errors.push(`${r.url()}: HTTP ${r.status()}`); });

function fail(why) {
  console.error(`FAIL (${mode}): ${why}`);
  console.error(lines.slice(-30).map((l) => "  page: " + l).join("\n"));
  throw new Error(why);
}
function check() { if (errors.length) fail("page error: " + errors.join("; ")); }
// Resolves with the first console line (seen before or later) that matches.
function waitLine(re, seconds, from = 0) {
  const seen = lines.slice(from).find((l) => re.test(l));
  if (seen) return Promise.resolve(seen);
  return new Promise((resolve, reject) => {
    const w = { re, resolve };
    waiters.push(w);
    setTimeout(() => { waiters = waiters.filter((x) => x !== w); reject(new Error(`no console line ${re} in ${seconds} s`)); }, seconds * 1000);
  }).catch((e) => fail(e.message));
}
const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
async function touch(type, points) {
  await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y]) => ({ x, y, id: 0 })) });
}
async function tap([x, y]) {
  await touch("touchStart", [[x, y]]);
  await frame();
  await touch("touchEnd", []);
}
const call = (fn, ...args) => page.evaluate((f, a) => Module.ccall(f, "string", a.map(() => "string"), a), fn, args);
async function button(method, seconds = 20) {
  for (let i = 0; i < seconds * 10; ++i) {
    const json = await call("quillway_button", method);
    if (json) return JSON.parse(json);
    await new Promise((r) => setTimeout(r, 100));
  }
  fail(`no ${method} button on the screen`);
}
// A screenshot of the page, and how many distinct colours it has (decoded by the page itself).
async function shot(name) {
  const file = path.join(outDir, name);
  const png = await page.screenshot({ path: file });
  const colours = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width; c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length && seen.size < 64; i += 4 * 7) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, Buffer.from(png).toString("base64"));
  if (colours < 2) fail(`the screenshot ${file} is one colour`);
  console.log(`screenshot ${file}: ${colours >= 64 ? "64+" : colours} colours`);
}
async function open(query = "") {
  const mark = lines.length;
  await page.goto(base + "index.html" + query, { waitUntil: "load" });
  return mark;
}
async function timings() {
  return page.evaluate(() => {
    const t = Module.times, r = (v) => (v === undefined ? "-" : Math.round(v - t.start) + " ms");
    return `saves loaded ${r(t.savesLoaded)}, first frame ${r(t.firstFrame)}, menu ${r(t.menu)} after page start`;
  });
}
async function fps(seconds) {
  return page.evaluate((s) => new Promise((resolve) => {
    let n = 0; const t0 = performance.now();
    const tick = () => { ++n; if (performance.now() - t0 < s * 1000) requestAnimationFrame(tick); else resolve(n / s); };
    requestAnimationFrame(tick);
  }), seconds);
}

// Taps PLAY, draws the route by touch, holds and drags while the car drives; the level's end panel.
async function playByTouch(mark) {
  await waitLine(/^panel shown: menu/, 60, mark);
  await shot("menu.png");
  await tap(await button("LevelStart"));
  await waitLine(/^panel shown: in-game/, 20, mark);
  for (let i = 0; i < 10; ++i) await frame();
  const route = JSON.parse(await call("quillway_route"));
  if (route.length < 2) fail("the page's route finder found no route");
  await touch("touchStart", [route[0]]);
  await frame();
  for (const p of route) { await touch("touchMove", [p]); await frame(); }
  for (let i = 0; i < 20; ++i) { await touch("touchMove", [route[route.length - 1]]); await frame(); }
  await shot("drawn.png");
  await touch("touchEnd", []);
  // Hold and drag sideways toward the enemy the page's own aim points at, until the level ends.
  const end = waitLine(/^panel shown: (win|lost)/, 240, mark);
  let ended = null;
  end.then((l) => { ended = l; });
  const [w, h] = [360, 640];
  let x = w / 2, down = false, frames = 0;
  while (!ended) {
    if (!down) { x = w / 2; await touch("touchStart", [[x, h * 0.55]]); down = true; }
    const aim = await call("quillway_aim");
    x += aim ? Number(aim) : 0;
    if (x < w * 0.08 || x > w * 0.92) { await touch("touchEnd", []); down = false; }
    else await touch("touchMove", [[x, h * 0.55]]);
    await frame();
    if (++frames === 150) await shot("driving.png");
    if (frames % 60 === 0) check();
  }
  if (down) await touch("touchEnd", []);
  return ended;
}

const levelLine = /^level shown: (\d+)/;
async function levelAfter(mark) { return Number((await waitLine(levelLine, 60, mark)).match(levelLine)[1]); }
// Reloads the page once its saves are in IndexedDB; the level number the game then loads.
async function reload() {
  await page.evaluate(() => new Promise((r) => FS.syncfs(false, () => r())));
  const mark = await open();
  const level = await levelAfter(mark);
  await waitLine(/^panel shown: menu/, 60, mark);
  return level;
}

try {
  if (mode === "touch") {
    const mark = await open();
    const first = await levelAfter(mark);
    const ended = await playByTouch(mark);
    await shot("end.png");
    console.log("timings: " + (await timings()));
    check();
    if (!/win/.test(ended)) fail("the level was lost: " + ended);
    console.log("frames per second (win panel): " + (await fps(3)).toFixed(1));
    // Next, then a reload: the next level.
    const next = lines.length;
    await tap(await button("LoadNextLevel"));
    await waitLine(/^panel shown: menu/, 60, next);
    const reloaded = await reload();
    await shot("reloaded.png");
    check();
    if (reloaded !== first + 1) fail(`after Next and a reload the level is ${reloaded}, not ${first + 1}`);
    console.log(`level ${first} won by touch; after Next and a reload: level ${reloaded}`);
  } else if (mode === "autoplay") {
    const mark = await open("?autoplay=1&levels=1");
    const first = await levelAfter(mark);
    await waitLine(/^panel shown: menu/, 60, mark);
    check();
    const closing = await waitLine(/^autoplay: \d+ of \d+ levels won/, 240, mark);
    await shot("autoplay.png");
    check();
    console.log(closing);
    if (closing !== "autoplay: 1 of 1 levels won") fail("autoplay did not win: " + closing);
    console.log("timings: " + (await timings()));
    // The run ends on the win panel: a reload there shows the same level.
    const reloaded = await reload();
    check();
    if (reloaded !== first) fail(`a reload on the win panel shows level ${reloaded}, not ${first}`);
    console.log(`a reload on the win panel shows level ${reloaded} again`);
  } else {
    fail("unknown mode " + mode);
  }
  console.log(`PASS (${mode})`);
} catch (e) {
  if (!String(e.message).length || !/^FAIL/.test(e.message)) console.error(e);
  process.exitCode = 1;
} finally {
  // Nothing may keep the process alive: the browser gets a few seconds, the server none.
  await Promise.race([browser.close(), new Promise((r) => setTimeout(r, 5000))]);
  server.closeAllConnections();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  process.exit(process.exitCode ?? 0);
}
