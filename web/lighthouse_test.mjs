// Audits the served page with lighthouse (pinned by scripts/web) at its mobile settings: prints
// the performance, accessibility and best-practices scores and the load metrics, and writes them
// to OUT_DIR/lighthouse.json (the full report beside it). The scores are recorded, not asserted:
// this fails only when the audit cannot run.
// Usage: node web/lighthouse_test.mjs WEB_DIR OUT_DIR
import { execFile } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createServer } from "./serve.mjs";

const [webArg, outDir] = process.argv.slice(2);
const webDir = path.resolve(webArg);
const cli = path.resolve(webDir, "../web-deps/node_modules/lighthouse/cli/index.js");
fs.mkdirSync(outDir, { recursive: true });
if (!fs.existsSync(cli)) {
  console.error(`FAIL (lighthouse): no lighthouse at ${cli}: run ./scripts/web`);
  process.exit(1);
}

const server = createServer(webDir);
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const url = `http://127.0.0.1:${server.address().port}/index.html`;
const report = path.join(outDir, "lighthouse-report.json");
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quillway-lighthouse-"));
const flags = ["--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
  "--ignore-gpu-blocklist", `--user-data-dir=${profile}`];
const args = [cli, url, "--quiet", "--output=json", `--output-path=${report}`,
  "--only-categories=performance,accessibility,best-practices", `--chrome-flags=${flags.join(" ")}`];
const env = { ...process.env, CHROME_PATH: process.env.CHROMIUM || "/usr/bin/chromium" };
let failure = null;
try {
  await new Promise((resolve, reject) => execFile(process.execPath, args, { env, timeout: 300000, maxBuffer: 1 << 24 },
    (err, stdout, stderr) => (err ? reject(new Error(`${err.message}\n${stderr}`)) : resolve())));
  const lhr = JSON.parse(fs.readFileSync(report, "utf8"));
  if (lhr.runtimeError) throw new Error(`${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
  const score = (c) => (lhr.categories[c]?.score == null ? null : Math.round(lhr.categories[c].score * 100));
  const metric = (id) => lhr.audits[id]?.numericValue ?? null;
  const summary = {
    lighthouse: lhr.lighthouseVersion,
    formFactor: lhr.configSettings.formFactor,
    scores: { performance: score("performance"), accessibility: score("accessibility"), bestPractices: score("best-practices") },
    metricsMs: Object.fromEntries(["first-contentful-paint", "largest-contentful-paint", "speed-index", "total-blocking-time", "interactive"]
      .map((id) => [id, metric(id) == null ? null : Math.round(metric(id))])),
    cumulativeLayoutShift: metric("cumulative-layout-shift"),
    transferBytes: metric("total-byte-weight"),
    // What kept a category from its best, for the record.
    failed: Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 0.9 && a.scoreDisplayMode !== "informative"
      && a.scoreDisplayMode !== "manual" && a.scoreDisplayMode !== "notApplicable").map((a) => `${a.id} (${a.displayValue ?? a.score})`),
  };
  if (Object.values(summary.scores).some((v) => v === null)) throw new Error("the report has no score for a category");
  fs.writeFileSync(path.join(outDir, "lighthouse.json"), JSON.stringify(summary, null, 2) + "\n");
  console.log(`lighthouse ${summary.lighthouse} (${summary.formFactor}): performance ${summary.scores.performance}, ` +
    `accessibility ${summary.scores.accessibility}, best practices ${summary.scores.bestPractices}`);
  console.log("metrics: " + Object.entries(summary.metricsMs).map(([k, v]) => `${k} ${v} ms`).join(", ") +
    `, CLS ${summary.cumulativeLayoutShift}, ${(summary.transferBytes / 1e6).toFixed(2)} MB transferred`);
  if (summary.failed.length) console.log("below 90: " + summary.failed.join(", "));
  console.log("PASS (lighthouse)");
} catch (e) {
  failure = e;
  console.error("FAIL (lighthouse): the audit could not run: " + e.message);
} finally {
  server.closeAllConnections();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
process.exit(failure ? 1 : 0);
