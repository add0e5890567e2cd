// Plays the built page in headless chromium on a phone viewport with touch, as a person would.
// Usage: node web/browser_test.mjs touch|autoplay|saves|home|screens WEB_DIR OUT_DIR
//   touch:    the sound waits for the first tap, which steps a setting exactly once (no double
//             count of the tap and the mouse events a browser makes of it) and starts it (through
//             the page's AudioWorklet, never a ScriptProcessorNode); taps PLAY,
//             hides the page (the game pauses at once), draws Level1's route with touch moves along
//             the route the page's own route finder exports (a second finger touching and lifting
//             half way, which the game ignores), holds and drags during the drive;
//             passes when the level is won, and after Next a reload shows the next level, which
//             still plays with the phone turned to landscape
//   autoplay: ?autoplay=1&levels=1 reaches its closing line with the level won, also after its
//             page was hidden for a few seconds; a reload on its win panel shows the same level; a
//             damaged store then boots as on the desktop, on a desktop page without touch where a
//             mouse click plays and starts the sound; all in a browser without AudioWorklet, where
//             the sound takes SDL's output
//   saves:    two tabs never put older progress over newer (with and without the browser's
//             locks); missing, blocked and full storage are said on the menu and never hang;
//             damaged entries and counters are kept aside or repaired; bad address parameters
//             are refused on the page and left out
//   home:     the first paint shows the loading bar while the scripts are held back; the page is
//             installable; after one visit it plays Level 1 with the server stopped; a build
//             changed and packaged again runs at the second visit after it, with the saves kept;
//             Back in a level pauses it; vibration and the wake lock seen by a spy
//   screens:  three portrait phones and a landscape one with safe-area insets: the picture
//             fills a portrait screen and the HUD keeps inside the safe area
// Fails on any page error and on a screenshot of one colour; prints the page's timings.
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createServer } from "./serve.mjs";

const [mode, webArg, outDir] = process.argv.slice(2);
const webDir = path.resolve(webArg);
const require = createRequire(path.resolve(webDir, "../web-deps/node_modules/"));
const puppeteer = require("puppeteer-core");
fs.mkdirSync(outDir, { recursive: true });

// The page's own server (web/serve.mjs), with a blank page of the same origin; in "home" mode on
// a copy of the build, which that test changes and packages again.
const blank = { "/blank.html": ["text/html", '<!doctype html><title>blank</title><link rel="icon" href="data:,">'] };
let hold = null;  // (path) => a promise the answer waits for, or nothing
function listen(dir, port = 0) {
  const s = createServer(dir, { routes: blank, hold: (name) => hold && hold(name) });
  return new Promise((r) => s.listen(port, "127.0.0.1", () => r(s)));
}
const served = mode === "home" ? path.join(outDir, "page") : webDir;
if (mode === "home") {
  fs.rmSync(served, { recursive: true, force: true });
  fs.cpSync(webDir, served, { recursive: true, preserveTimestamps: true });
}
let server = await listen(served);
const base = `http://127.0.0.1:${server.address().port}/`;
function stopServer() {
  server.closeAllConnections();
  return new Promise((r) => server.close(r));
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quillway-browser-"));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: profile,
  // The browser's own autoplay policy holds: the sound waits for a tap or a click.
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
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
// Runs fn(...args) in the page as its own script would, with no user gesture: puppeteer's
// evaluate counts as one, and would let the sound start before any tap.
async function evaluate(fn, ...args) {
  const { result, exceptionDetails } = await cdp.send("Runtime.evaluate", {
    expression: `(${fn})(...${JSON.stringify(args)})`, awaitPromise: true, returnByValue: true, userGesture: false });
  if (exceptionDetails) throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
  return result.value;
}
const frame = () => evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
async function touch(type, points) {
  // A point is [x, y] (the first finger) or [x, y, id].
  await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y, id = 0]) => ({ x, y, id })) });
}
async function tap([x, y]) {
  await touch("touchStart", [[x, y]]);
  await frame();
  await touch("touchEnd", []);
}
const call = (fn, ...args) => evaluate((f, a) => Module.ccall(f, "string", a.map(() => "string"), a), fn, args);
async function button(method, seconds = 20) {
  for (let i = 0; i < seconds * 10; ++i) {
    const json = await call("quillway_button", method);
    if (json) return JSON.parse(json);
    await new Promise((r) => setTimeout(r, 100));
  }
  fail(`no ${method} button on the screen`);
}
// In the page: a PNG (base64) decoded into a 2D canvas context, for the checks that read its
// pixels; the page decodes it, as the test has no image library.
const decodePng = `async (b64) => {
  const img = new Image();
  img.src = "data:image/png;base64," + b64;
  await img.decode();
  const c = document.createElement("canvas");
  c.width = img.width; c.height = img.height;
  const g = c.getContext("2d");
  g.drawImage(img, 0, 0);
  return g;
}`;
// A screenshot of the page, and how many distinct colours it has.
async function shot(name) {
  const file = path.join(outDir, name);
  const png = await page.screenshot({ path: file });
  const colours = await evaluate(`async (b64) => {
    const g = await (${decodePng})(b64);
    const d = g.getImageData(0, 0, g.canvas.width, g.canvas.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length && seen.size < 64; i += 4 * 7) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }`, Buffer.from(png).toString("base64"));
  if (colours < 2) fail(`the screenshot ${file} is one colour`);
  console.log(`screenshot ${file}: ${colours >= 64 ? "64+" : colours} colours`);
}
async function open(query = "") {
  const mark = lines.length;
  await page.goto(base + "index.html" + query, { waitUntil: "load" });
  return mark;
}
async function timings() {
  return evaluate(() => {
    const t = Module.times, r = (v) => (v === undefined ? "-" : Math.round(v - t.start) + " ms");
    return `saves loaded ${r(t.savesLoaded)}, first frame ${r(t.firstFrame)}, menu ${r(t.menu)} after page start`;
  });
}
// Polls until `probe` gives something truthy; fails after `seconds`.
async function until(what, probe, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
    const value = await probe();
    if (value) return value;
    await frame();
  }
  fail(`${what}: not within ${seconds} s`);
}
const store = () => evaluate(() => JSON.parse(FS.readFile("/data/settings.json", { encoding: "utf8" })));
// The page's sound: our worklet where the browser has AudioWorklet, else SDL's output.
const audioState = () => evaluate(() => {
  const ours = Module.quillwayAudio, c = ours ? ours.context : Module.SDL2 && Module.SDL2.audioContext;
  return c ? { state: c.state, rate: c.sampleRate, output: ours ? (ours.node ? "worklet" : "worklet loading") : "SDL" } : null;
});
// The loudest sample the page's audio output carries over a few frames (after its last node).
async function loudness() {
  return evaluate(async () => {
    const ours = Module.quillwayAudio;
    const c = ours ? ours.context : Module.SDL2.audioContext, probe = c.createAnalyser();
    const output = ours ? ours.node : Module.SDL2.audio.scriptProcessorNode;
    output.connect(probe);
    const data = new Float32Array(probe.fftSize);
    let peak = 0;
    for (let i = 0; i < 20; ++i) {
      await new Promise((r) => setTimeout(r, 50));
      probe.getFloatTimeDomainData(data);
      for (const v of data) peak = Math.max(peak, Math.abs(v));
    }
    output.disconnect(probe);
    return peak;
  });
}

// The first tap: it steps the effects volume once (100 to 75 %), and the sound starts with it.
async function firstTap() {
  const before = await audioState();
  if (!before) fail("the page opened no audio device");
  if (before.state !== "suspended") fail(`the sound runs before any tap (${before.state})`);
  await tap(await button("StepEffectsVolume"));
  const running = await until("the sound starting after the first tap", async () => {
    const a = await audioState();
    return a.state === "running" && a;
  }, 5);
  for (let i = 0; i < 10; ++i) await frame();  // a mouse press made of the tap would be in by now
  const volume = (await store()).SoundEffectsVolume;
  if (volume !== 75) fail(`one tap on EFFECTS set the volume to ${volume}, not 75: the tap was counted ${volume === 50 ? "twice" : "wrongly"}`);
  const peak = await loudness();
  if (!(peak > 0.001)) fail(`the menu is silent after the first tap (peak ${peak})`);
  const deprecated = lines.find((l) => /ScriptProcessorNode is deprecated/.test(l));
  if (running.output !== "worklet" || deprecated) fail(`the sound goes through ${running.output}${deprecated ? ", and the page used ScriptProcessorNode" : ""}, not the page's worklet`);
  console.log(`sound: suspended before the first tap, running after it (${running.output}, context at ${running.rate} Hz, peak ${peak.toFixed(3)}); one tap, one step`);
}

// Hides the page as leaving for the phone's home screen does (the window minimised): the game
// pauses at once, while the hidden page runs no animation frame, and stays paused when shown
// again; Resume plays on.
async function hideAndShow() {
  const { windowId } = await cdp.send("Browser.getWindowForTarget");
  await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "minimized" } });
  const hidden = await evaluate(() => document.visibilityState);
  const paused = await call("quillway_button", "Resume");
  await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "normal" } });
  if (hidden !== "hidden") fail(`a minimised page is ${hidden}, not hidden`);
  if (!paused) fail("hiding the page did not pause the game at once");
  await frame();
  await tap(await button("Resume"));
  await until("the game resumed", async () => !(await call("quillway_button", "Resume")), 10);
}

// The phone turned: the canvas follows the viewport, the picture is letterboxed in it, and a tap
// on PLAY still starts the level.
async function landscape() {
  const [w, h] = [640, 360];
  await page.setViewport({ width: w, height: h, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true });
  await until("the canvas following the landscape viewport", () =>
    evaluate((w, h) => Module.canvas.width === w && Module.canvas.height === h, w, h), 10);
  const mark = lines.length;
  const play = await button("LevelStart");
  if (!(play[0] > 0 && play[0] < w && play[1] > 0 && play[1] < h)) fail(`PLAY is off the landscape screen at ${play}`);
  await tap(play);
  await waitLine(/^panel shown: in-game/, 20, mark);
  await shot("landscape.png");
  console.log(`landscape ${w}x${h}: PLAY at ${play} starts the level`);
}

async function fps(seconds) {
  return evaluate((s) => new Promise((resolve) => {
    let n = 0; const t0 = performance.now();
    const tick = () => { ++n; if (performance.now() - t0 < s * 1000) requestAnimationFrame(tick); else resolve(n / s); };
    requestAnimationFrame(tick);
  }), seconds);
}

// The page's own work per frame (the main thread's tasks, DevTools' TaskDuration, over `seconds` of
// frames) with the CPU slowed `rate` times (4: a mid-range phone); reported, not asserted.
async function ownWorkPerFrame(seconds, rate) {
  const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  await cdp.send("Performance.enable");
  await cdp.send("Emulation.setCPUThrottlingRate", { rate });
  const before = await busy();
  const frames = (await fps(seconds)) * seconds;
  const ms = ((await busy()) - before) * 1000 / Math.max(frames, 1);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  return `${ms.toFixed(1)} ms over ${frames} frames`;
}

// Taps PLAY, draws the route by touch, holds and drags while the car drives; the level's end panel.
async function playByTouch(mark) {
  await waitLine(/^panel shown: menu/, 60, mark);
  await shot("menu.png");
  await tap(await button("LevelStart"));
  await waitLine(/^panel shown: in-game/, 20, mark);
  await hideAndShow();
  for (let i = 0; i < 10; ++i) await frame();
  const route = JSON.parse(await call("quillway_route"));
  if (route.length < 2) fail("the page's route finder found no route");
  await touch("touchStart", [route[0]]);
  await frame();
  // Half way, a second finger lands and lifts (a point missing from a move is lifted).
  const half = Math.floor(route.length / 2), second = [60, 600, 1];
  for (let i = 0; i < route.length; ++i) {
    const points = i >= half && i < half + 4 ? [route[i], second] : [route[i]];
    await touch("touchMove", points);
    await frame();
  }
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
    // The end panel's console line comes a little after the panel: a new press then could land
    // on its Next button and play on before the test taps it.
    if (!down && (await call("quillway_button", "LoadNextLevel"))) break;
    if (!down) { x = w / 2; await touch("touchStart", [[x, h * 0.55]]); down = true; }
    const aim = await call("quillway_aim");
    x += aim ? Number(aim) : 0;
    if (x < w * 0.08 || x > w * 0.92) { await touch("touchEnd", []); down = false; }
    else await touch("touchMove", [[x, h * 0.55]]);
    await frame();
    if (++frames === 150) await shot("driving.png");
    if (frames % 60 === 0) check();
  }
  // A press that landed as the panel came may be on its Next button: it lifts off the buttons.
  if (down) {
    await touch("touchMove", [[w / 2, h * 0.2]]);
    await frame();
    await touch("touchEnd", []);
  }
  return ended ?? (await end);
}

const levelLine = /^level shown: (\d+)/;
async function levelAfter(mark) { return Number((await waitLine(levelLine, 60, mark)).match(levelLine)[1]); }
// A store in IndexedDB that is not JSON: kept aside and replaced by an empty one, as on the
// desktop; on a desktop browser's page (no touch, landscape), where a mouse click on PLAY starts
// the level. The store is damaged from a blank page, where no game saves over it.
async function damagedStoreOnDesktop(fresh) {
  await page.goto(base + "blank.html", { waitUntil: "load" });
  await page.setViewport({ width: 640, height: 400, deviceScaleFactor: 1, isMobile: false, hasTouch: false });
  const damaged = await evaluate(() => new Promise((resolve, reject) => {
    const db = indexedDB.open("/data");
    db.onerror = () => reject(String(db.error));
    db.onsuccess = () => {
      const tx = db.result.transaction(["FILE_DATA"], "readwrite"), files = tx.objectStore("FILE_DATA");
      const get = files.get("/data/settings.json");
      get.onsuccess = () => {
        if (!get.result) return;
        get.result.contents = new TextEncoder().encode('{"NumLevel": 3,');
        get.result.timestamp = new Date();
        files.put(get.result, "/data/settings.json");
      };
      tx.oncomplete = () => { db.result.close(); resolve(Boolean(get.result)); };
      tx.onerror = () => reject(String(tx.error));
    };
  }));
  if (!damaged) fail("no store in IndexedDB to damage");
  const mark = await open();
  await waitLine(/^\[warning\] settings store \/data\/settings.json is damaged \(it is not JSON\); kept aside as/, 60, mark);
  const level = await levelAfter(mark);
  await waitLine(/^panel shown: menu/, 60, mark);
  const aside = await evaluate(() => FS.readdir("/data").filter((f) => f.startsWith("settings.json.damaged-")));
  if (level !== fresh || aside.length !== 1) fail(`after a damaged store: level ${level}, ${aside.length} file(s) kept aside`);
  if (await evaluate(() => navigator.maxTouchPoints > 0 || "ontouchstart" in window)) fail("the desktop page still has touch");
  const [x, y] = await button("LevelStart");
  const click = lines.length;
  await page.mouse.click(x, y);
  await waitLine(/^panel shown: in-game/, 20, click);
  await until("the sound starting with the click", async () => (await audioState()).state === "running", 5);
  if ((await audioState()).output !== "SDL") fail("without AudioWorklet the sound does not take SDL's output");
  await shot("desktop.png");
  check();
  console.log(`a damaged store is kept aside (${aside[0]}) and the game starts afresh; a mouse click plays (and starts the sound) on a desktop page`);
}

// Reloads the page once its saves are in IndexedDB; the level number the game then loads.
async function reload() {
  await evaluate(() => new Promise((r) => FS.syncfs(false, () => r())));
  const mark = await open();
  const level = await levelAfter(mark);
  await waitLine(/^panel shown: menu/, 60, mark);
  return level;
}

// --- Saves: what a clumsy or hostile phone user can do to the browser's storage. ---

// Polls without the main page's animation frames (a tab in the background has none).
async function poll(what, probe, seconds) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await new Promise((r) => setTimeout(r, 100))) {
    const value = await probe();
    if (value) return value;
  }
  fail(`${what}: not within ${seconds} s`);
}

// A page of its own (a second tab), on a desktop viewport where clicks play.
async function tab(query = "", before = null) {
  const p = await browser.newPage();
  await p.setViewport({ width: 400, height: 640, deviceScaleFactor: 1 });
  const seen = [];
  p.on("console", (m) => { seen.push(m.text()); if (process.env.QW_WEB_VERBOSE) console.log("  tab: " + m.text()); });
  p.on("pageerror", (e) => errors.push(String(e)));
  if (before) await p.evaluateOnNewDocument(before);
  await p.goto(base + "index.html" + query, { waitUntil: "load" });
  p.seen = seen;
  p.line = async (re, seconds) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await new Promise((r) => setTimeout(r, 100)))
      if (seen.some((l) => re.test(l))) return seen.find((l) => re.test(l));
    fail(`no console line ${re} in ${seconds} s in a second tab`);
  };
  return p;
}
async function click(p, method) {
  for (let i = 0; i < 200; ++i) {
    const json = await p.evaluate((m) => Module.ccall("quillway_button", "string", ["string"], [m]), method);
    if (json) { const [x, y] = JSON.parse(json); await p.mouse.click(x, y); return; }
    await new Promise((r) => setTimeout(r, 100));
  }
  fail(`no ${method} button in a tab`);
}
const tabStore = (p) => p.evaluate(() => JSON.parse(FS.readFile("/data/settings.json", { encoding: "utf8" })));
// The store a fresh tab boots with: what the browser really kept.
async function keptStore(before = null) {
  const p = await tab("", before);
  await p.line(/^panel shown: menu/, 60);
  const values = await tabStore(p);
  await p.close();
  return values;
}
const visible = (p, id) => p.evaluate((i) => Boolean(document.getElementById(i)), id);

// Starts a case from no saves at all.
async function clearSaves() {
  const side = await browser.newPage();
  await side.goto(base + "blank.html", { waitUntil: "load" });
  await side.evaluate(() => new Promise((resolve, reject) => {
    localStorage.clear();
    const req = indexedDB.deleteDatabase("/data");
    req.onsuccess = () => resolve();
    req.onerror = () => reject(String(req.error));
  }));
  await side.close();
}

// A tab left on the menu while another plays, then hidden, writes nothing over the newer
// progress; so with the browser's locks (the second tab asks, then takes over) and without them
// (the stale tab sees the newer generation and stands down).
async function twoTabs(locks) {
  const noLocks = locks ? null : () => { Object.defineProperty(navigator, "locks", { value: undefined }); };
  await clearSaves();
  const stale = await tab("", noLocks);
  await stale.line(/^panel shown: menu/, 60);
  const fresh = await tab("", noLocks);
  if (locks) {
    await poll("the second tab saying the game is open elsewhere", () => visible(fresh, "elsewhere"), 20);
    await fresh.click("#play-here");
  }
  await fresh.line(/^panel shown: menu/, 60);
  if (locks) await poll("the first tab saying it was taken over", () => visible(stale, "elsewhere"), 20);
  await click(fresh, "StepEffectsVolume");
  await click(fresh, "StepEffectsVolume");
  await poll("the second tab's save", async () => (await tabStore(fresh)).SoundEffectsVolume === 50, 10);
  await fresh.evaluate(() => new Promise((r) => setTimeout(r, 300)));  // its copy into IndexedDB
  // The stale tab is hidden, as leaving it for another app does: it saves what it has.
  await stale.evaluate(() => { Object.defineProperty(document, "hidden", { value: true, configurable: true });
    document.dispatchEvent(new Event("visibilitychange")); });
  await stale.evaluate(() => new Promise((r) => setTimeout(r, 1000)));
  if (!(await visible(stale, "elsewhere"))) fail("the stale tab does not say the game was played elsewhere");
  await fresh.close();
  await stale.close();
  const kept = await keptStore(noLocks);
  if (kept.SoundEffectsVolume !== 50) fail(`two tabs (${locks ? "locks" : "no locks"}): the newer save was lost (${JSON.stringify(kept)})`);
  console.log(`two tabs, ${locks ? "with the browser's locks" : "without locks"}: the stale tab wrote nothing over the newer save`);
}

// Storage that is missing, blocked or full: the game plays, the menu line says so, nothing hangs,
// and saving resumes when space returns.
async function troubledStorage() {
  const cases = [
    ["missing", () => { Object.defineProperty(window, "indexedDB", { value: undefined }); }, /will not be kept/],
    ["blocked", () => { IDBFactory.prototype.open = () => { throw new TypeError("storage is blocked"); }; }, /will not be kept/],
  ];
  for (const [what, before, line] of cases) {
    const p = await tab("", before);
    await p.line(/^panel shown: menu/, 60);
    await click(p, "LevelStart");
    await p.line(/^panel shown: in-game/, 20);
    const told = await p.evaluate(() => Module.ccall("quillway_storage_said", "string", [], []));
    if (!line.test(told)) fail(`${what} storage: the menu line is "${told}"`);
    await p.screenshot({ path: path.join(outDir, `storage-${what}.png`) });
    await p.close();
    console.log(`${what} storage: the game plays, the menu says "${told}"`);
  }
  // Full: the browser aborts a write that would go over the quota, and the file system's copy
  // then never calls back. The abort is made here as the quota makes it (the DevTools quota
  // override does not reliably reach a database the page already has open); then room again.
  await clearSaves();
  const p = await tab("", () => {
    window.quillwayTestFull = false;
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      if (window.quillwayTestFull) this.transaction.abort();
      return request;
    };
  });
  await p.line(/^panel shown: menu/, 60);
  const said = () => p.evaluate(() => Module.ccall("quillway_storage_said", "string", [], []));
  await p.evaluate(() => { window.quillwayTestFull = true; });
  await click(p, "ToggleMute");
  const full = await poll("the menu saying the save failed", async () => /not saved/.test(await said()) && (await said()), 30);
  await p.evaluate(() => { window.quillwayTestFull = false; });
  await click(p, "ToggleMute");
  await click(p, "StepEffectsVolume");
  await poll("the save resuming with room again", async () => (await said()) === "", 15);
  await poll("the volume in the tab's store", async () => (await tabStore(p)).SoundEffectsVolume === 75, 10);
  await p.evaluate(() => new Promise((r) => FS.syncfs(false, () => r())));  // its copy into IndexedDB
  await p.close();
  const kept = await keptStore();
  if (kept.SoundEffectsVolume !== 75) fail(`after the storage was full and had room again, the store holds ${JSON.stringify(kept)}`);
  console.log(`full storage: the menu says "${full}", and the next save with room again is kept`);
}

// Entries of the saves' database as a person or another program may leave them (the entry is
// made in the page, from the expression).
async function damagedEntries() {
  const file = (text) => `({ timestamp: new Date(), mode: 0x81a4, contents: new TextEncoder().encode('${text}') })`;
  const cases = [
    ["a string", `'{"NumLevel": 3}'`, /kept aside as \/data\/settings.json.damaged-/, { NumLevel: 1 }],
    ["no timestamp", `({ mode: 0x81a4, contents: new TextEncoder().encode('{"NumLevel": 4, "NumScene": 4}') })`,
      /kept aside as \/data\/settings.json.damaged-/, { NumLevel: 1 }],
    ["a folder", "({ timestamp: new Date(), mode: 0x41ed })", /is damaged \(it is a folder\); kept aside as/, { NumLevel: 1 }],
    ["counters out of range", file('{"CoinCount": -500, "NumLevel": 999999}'), /dropping it too/,
      { NumLevel: 1, NumScene: 1, CoinCount: 0 }],
    ["a counter that is text", file('{"NumLevel": "3", "NumScene": 3}'), /dropping it too/, { NumLevel: 1, NumScene: 1 }],
  ];
  for (const [what, entry, warning, expected] of cases) {
    const side = await browser.newPage();
    await side.goto(base + "blank.html", { waitUntil: "load" });
    await side.evaluate((expression) => new Promise((resolve, reject) => {
      const req = indexedDB.open("/data", 21);
      req.onupgradeneeded = () => req.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp");
      req.onerror = () => reject(String(req.error));
      req.onsuccess = () => {
        const tx = req.result.transaction(["FILE_DATA"], "readwrite"), files = tx.objectStore("FILE_DATA");
        files.clear();
        files.put(new Function("return " + expression)(), "/data/settings.json");
        tx.oncomplete = () => { req.result.close(); resolve(); };
        tx.onerror = () => reject(String(tx.error));
      };
    }), entry);
    await side.close();
    const p = await tab();
    await p.line(/^panel shown: menu/, 60);
    await p.line(warning, 5);
    const values = await tabStore(p);
    for (const [key, value] of Object.entries(expected))
      if ((values[key] ?? 0) !== value) fail(`a damaged entry (${what}): ${key} is ${values[key]}, not ${value}`);
    await click(p, "StepEffectsVolume");
    await poll("the save after the damage", async () => (await tabStore(p)).SoundEffectsVolume === 75, 10);
    await p.evaluate(() => new Promise((r) => setTimeout(r, 500)));
    await p.close();
    const kept = await keptStore();
    if (kept.SoundEffectsVolume !== 75) fail(`a damaged entry (${what}): the next save was not kept (${JSON.stringify(kept)})`);
    console.log(`a damaged entry (${what}): kept aside or repaired, and saving works at once`);
  }
}

// Bad or huge address parameters are refused on the page and the game goes on without them.
async function addressParameters() {
  const cases = [
    ["?autoplay=1&levels=99999999999999999999", /levels=9+ refused/, ["--autoplay"]],
    ["?autoplay=1&levels=2147483648", /levels=2147483648 refused/, ["--autoplay"]],
    ["?autoplay=1&levels=-3", /levels=-3 refused/, ["--autoplay"]],
    ["?autoplay=1&levels=2", null, ["--autoplay", "--levels", "2"]],
    ["?autoplay=yes", /autoplay=yes refused/, []],
  ];
  for (const [query, refusal, extra] of cases) {
    const p = await tab(query);
    await p.line(/^level shown: /, 60);
    const [args, notice] = await p.evaluate(() => [Module.arguments.slice(4),
      document.getElementById("notice").style.display === "none" ? "" : document.getElementById("notice").textContent]);
    if (JSON.stringify(args) !== JSON.stringify(extra)) fail(`${query}: the game was given ${JSON.stringify(args)}`);
    if (refusal ? !refusal.test(notice) : notice) fail(`${query}: the page says "${notice}"`);
    await p.close();
  }
  console.log(`address parameters: ${cases.length} cases refused or taken as they should be`);
}

// An autoplaying page hidden for a few seconds plays on when it is shown again.
async function hiddenAutoplay(mark) {
  await waitLine(/^panel shown: in-game/, 60, mark);
  const { windowId } = await cdp.send("Browser.getWindowForTarget");
  await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "minimized" } });
  await new Promise((r) => setTimeout(r, 3000));
  await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "normal" } });
}

// The colours of a PNG at some CSS-pixel points.
async function coloursAt(png, points) {
  return evaluate(`async (b64, pts) => {
    const g = await (${decodePng})(b64);
    return pts.map(([x, y]) => Array.from(g.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)));
  }`, Buffer.from(png).toString("base64"), points);
}
const near = (a, hex) => a.every((v, i) => Math.abs(v - ((hex >> (16 - 8 * i)) & 255)) <= 3);

// The page's first paint while its scripts are held back: the game's colour and the loading bar,
// from index.html's own markup.
async function loadingBarBeforeScripts() {
  let release, asked;
  const released = new Promise((r) => { release = r; });
  const pageAsked = new Promise((r) => { asked = r; });
  hold = (name) => {
    if (!/\.js$/.test(name)) return null;
    if (name === "/page.js") asked();
    return released;
  };
  const mark = lines.length;
  const going = page.goto(base + "index.html", { waitUntil: "load" });
  await pageAsked;
  for (let i = 0; i < 3; ++i) await frame();
  const bar = await evaluate(() => {
    const r = document.getElementById("bar").getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  });
  const png = await page.screenshot({ path: path.join(outDir, "loading.png") });
  const [corner, track] = await coloursAt(png, [[2, 2], bar]);
  hold = null;
  release();
  await going;
  if (!near(corner, 0x141a24) || !near(track, 0x2c3850)) fail(`with the scripts held back the page shows ${corner} and ${track} at the bar, not the game's colours and its loading bar`);
  return mark;
}

// What the page asked of the phone, seen by a spy installed before any of its scripts.
async function installSpy() {
  await page.evaluateOnNewDocument(() => {
    const calls = (window.quillwaySpy = []);
    Navigator.prototype.vibrate = function (pattern) { calls.push(["vibrate", pattern]); return true; };
    const wakeLock = { request(type) {
      calls.push(["wakeLock", type]);
      return Promise.resolve({ release() { calls.push(["release"]); return Promise.resolve(); } });
    } };
    Object.defineProperty(Navigator.prototype, "wakeLock", { get: () => wakeLock, configurable: true });
  });
}
const spied = () => evaluate(() => window.quillwaySpy.map((c) => c.join(" ")));
const worker = () => evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  return { controlled: Boolean(navigator.serviceWorker.controller), active: r?.active?.state ?? null, waiting: r?.waiting?.state ?? null };
});
const savedStore = () => evaluate(() => new Promise((r) => FS.syncfs(false, () => r(FS.readFile("/data/settings.json", { encoding: "utf8" })))));

// Installable, then kept by the service worker: with the server stopped a reload loads the game
// and autoplay wins Level 1 (its win vibrates; the level kept the screen awake).
async function installAndPlayOffline() {
  const mark = await loadingBarBeforeScripts();
  await waitLine(/^panel shown: menu/, 60, mark);
  const counted = await evaluate(() => document.getElementById("bar").getAttribute("aria-valuenow"));
  if (counted !== "100") fail(`the loading bar stopped at ${counted} % of the code and data`);
  console.log("loading bar: shown before any script runs, at 100 % when the menu is up");
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  if (installabilityErrors.length) fail("not installable: " + JSON.stringify(installabilityErrors));
  await until("the service worker keeping the page", async () => (await worker()).controlled, 60);
  await stopServer();
  const offline = await open("?autoplay=1&levels=1");
  const closing = await waitLine(/^autoplay: \d+ of \d+ levels won/, 240, offline);
  await shot("offline.png");
  check();
  if (closing !== "autoplay: 1 of 1 levels won") fail("offline, autoplay did not win: " + closing);
  const calls = await spied();
  if (!calls.includes("wakeLock screen") || !calls.includes("vibrate 60")) fail(`offline level 1: the page asked the phone for ${JSON.stringify(calls)}, not the wake lock and the win's pulse`);
  console.log(`installable; offline: level 1 won with the server stopped; the phone was asked for: ${calls.join(", ")}`);
}

// One changed file, packaged again: the running page keeps its build (a level still starts)
// while the new one installs; the next visit runs the new one, with the saves (the offline
// win's) as they were.
// Back in a level pauses it (and lets the screen sleep) instead of leaving.
async function updateKeepsSaves() {
  fs.appendFileSync(path.join(served, "page.js"), '\nconsole.log("page: the updated build");\n');
  const here = path.dirname(fileURLToPath(import.meta.url));
  execFileSync(process.execPath, [path.join(here, "package.mjs"), served]);
  server = await listen(served, new URL(base).port);
  const first = await open();
  await waitLine(/^panel shown: menu/, 60, first);
  await until("the new build installed beside the running one", async () => (await worker()).waiting === "installed", 120);
  await tap(await button("LevelStart"));
  await waitLine(/^panel shown: in-game/, 20, first);
  if (lines.slice(first).some((l) => /^page: the updated build/.test(l))) fail("the running page changed build");
  for (let i = 0; i < 5; ++i) await frame();
  const before = (await spied()).length;
  await evaluate(() => history.back());
  await until("Back pausing the level", () => call("quillway_button", "Resume"), 10);
  for (let i = 0; i < 5; ++i) await frame();
  const url = await evaluate(() => location.pathname);
  const released = (await spied()).slice(before).includes("release");
  if (url !== "/index.html" || !released) fail(`Back in a level: page ${url}, wake lock ${released ? "released" : "kept"}`);
  const saved = await savedStore();
  if (!JSON.parse(saved).CoinCount) fail("no progress saved before the update: " + saved);
  const handOver = Date.now();
  const second = await open();
  // Chromium at times takes about 40 s to activate the new worker, longer on a slow machine.
  await waitLine(/^page: the updated build/, 150, second);
  const handedOver = ((Date.now() - handOver) / 1000).toFixed(1);
  const updated = lines.findIndex((l, i) => i >= second && /^page: the updated build/.test(l));
  await waitLine(/^panel shown: menu/, 150, updated);
  const after = await evaluate(() => FS.readFile("/data/settings.json", { encoding: "utf8" }));
  check();
  if (after !== saved) fail(`the update changed the saves: ${after} (was ${saved})`);
  console.log(`update: the running page kept its build, the next visit ran the new one (its page ${handedOver} s after the visit began) with the saves kept; Back paused the level`);
}

// Phones of 16:9, 19.5:9 and 20:9 in portrait and one in landscape, each given a notch and a
// gesture bar (safe-area insets): a portrait picture fills the screen (no letterbox bar at its
// top or bottom), PLAY starts the level everywhere, and the HUD's pause button keeps inside
// the safe area: on the same phone without insets it sits exactly the top inset higher.
const screens = [[360, 640], [390, 844], [412, 915], [844, 390]];
const notch = { top: 36, bottom: 24 };
async function screenAt(w, h, insets) {
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: insets.top ?? 0, bottom: insets.bottom ?? 0, left: 0, right: 0 } });
  await page.setViewport({ width: w, height: h, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: w > h });
  const mark = await open();
  await waitLine(/^panel shown: menu/, 60, mark);
  await tap(await button("LevelStart"));
  await waitLine(/^panel shown: in-game/, 20, mark);
  for (let i = 0; i < 5; ++i) await frame();
  return button("Pause");
}
async function fullScreen() {
  const free = await screenAt(390, 844, {});
  for (const [w, h] of screens) {
    const pause = await screenAt(w, h, notch);
    const png = await page.screenshot({ path: path.join(outDir, `screen-${w}x${h}.png`) });
    // The colours along the top and bottom rows (a letterbox bar is one colour).
    const rows = (y) => Array.from({ length: 24 }, (_, i) => [((i + 0.5) * w) / 24, y]);
    const [top, bottom] = [await coloursAt(png, rows(1)), await coloursAt(png, rows(h - 2))];
    const bar = (c) => c.every((v) => near(v, 0x141a24));  // the colour around a letterboxed picture
    const canvas = await evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check();
    if (canvas[0] !== w || canvas[1] !== h) fail(`at ${w}x${h} the canvas is ${canvas}`);
    if (h > w && (bar(top) || bar(bottom))) fail(`at ${w}x${h} the picture is letterboxed: a bar at its ${bar(top) ? "top" : "bottom"}`);
    if (!(pause[1] > notch.top && pause[1] < h - notch.bottom && pause[0] > 0 && pause[0] < w)) fail(`at ${w}x${h} the pause button at ${pause} is outside the safe area`);
    if (w === 390 && Math.abs(pause[1] - free[1] - notch.top) > 1.5) fail(`the pause button moved ${pause[1] - free[1]} px for a top inset of ${notch.top}`);
    console.log(`screen ${w}x${h}: filled${h > w ? "" : " (letterboxed sideways)"}, the pause button at ${pause} inside the safe area`);
  }
}

try {
  if (mode === "touch") {
    const mark = await open();
    const first = await levelAfter(mark);
    await waitLine(/^panel shown: menu/, 60, mark);
    await firstTap();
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
    await landscape();
  } else if (mode === "autoplay") {
    // A browser without AudioWorklet: the game's sound takes SDL's output, as before.
    await page.evaluateOnNewDocument(() => { delete window.AudioWorkletNode; });
    const mark = await open("?autoplay=1&levels=1");
    const first = await levelAfter(mark);
    await waitLine(/^panel shown: menu/, 60, mark);
    check();
    await hiddenAutoplay(mark);
    const playing = lines.length;
    const work = [await ownWorkPerFrame(2, 1), await ownWorkPerFrame(2, 4)];
    const ended = lines.slice(playing).some((l) => /^panel shown: (win|lost)/.test(l)) ? " (the level ended meanwhile)" : "";
    console.log(`page's own work per frame while autoplaying: ${work[0]}; CPU slowed 4x: ${work[1]}${ended}`);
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
    await damagedStoreOnDesktop(first);
  } else if (mode === "saves") {
    await twoTabs(true);
    await twoTabs(false);
    await troubledStorage();
    await damagedEntries();
    await addressParameters();
    check();
  } else if (mode === "home") {
    await installSpy();
    await installAndPlayOffline();
    await updateKeepsSaves();
  } else if (mode === "screens") {
    await fullScreen();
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
