// Packages the built page in WEB_DIR for installing and for playing offline: draws the icons,
// writes the service worker with the list of files and the version (a hash of their contents),
// the build's facts for the loading bar, and brotli and gzip copies of every file.
// Usage: node web/package.mjs WEB_DIR
// Runs again on its own after any file of the page changed (no game build needed).
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { drawIcon, encodePng } from "./icon.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const dir = path.resolve(process.argv[2] || "");
if (!process.argv[2] || !fs.existsSync(path.join(dir, "quillway.wasm"))) {
  console.error(`web/package.mjs: no built page in '${dir}' (quillway.wasm missing)`);
  process.exit(2);
}

// Written by this script, so never part of what it hashes.
const own = new Set(["sw.js", "build.js"]);
const ownIcons = [["icon-192.png", 192, false], ["icon-512.png", 512, false], ["icon-maskable-512.png", 512, true]];
for (const [name, size, maskable] of ownIcons) {
  const file = path.join(dir, name);
  const png = encodePng(size, size, drawIcon(size, maskable));
  if (!fs.existsSync(file) || !fs.readFileSync(file).equals(png)) fs.writeFileSync(file, png);
}

const packaged = () => fs.readdirSync(dir).filter((f) => {
  if (own.has(f) || /\.(br|gz)$/.test(f)) return false;
  return fs.statSync(path.join(dir, f)).isFile();
}).sort();

// The version names the contents: any changed byte gives a new service worker, which the
// browser then installs beside the running one.
const hash = crypto.createHash("sha256");
const sizes = {};
for (const f of packaged()) {
  const bytes = fs.readFileSync(path.join(dir, f));
  sizes[f] = bytes.length;
  hash.update(f + "\0" + bytes.length + "\0").update(bytes);
}
const version = hash.digest("hex").slice(0, 16);
fs.writeFileSync(path.join(dir, "build.js"),
  `self.quillwayBuild = ${JSON.stringify({ version, sizes: { "quillway.wasm": sizes["quillway.wasm"], "quillway.data": sizes["quillway.data"] } })};\n`);
const precache = ["./", ...packaged(), "build.js"];
const worker = fs.readFileSync(path.join(here, "sw.js"), "utf8")
  .replace("/*VERSION*/\"\"", JSON.stringify(version))
  .replace("/*FILES*/[]", JSON.stringify(precache));
fs.writeFileSync(path.join(dir, "sw.js"), worker);

// Compressed copies, rewritten only when their file changed (brotli at its best is slow).
const jobs = [];
for (const f of fs.readdirSync(dir).filter((x) => !/\.(br|gz)$/.test(x) && fs.statSync(path.join(dir, x)).isFile())) {
  const file = path.join(dir, f);
  const mtime = fs.statSync(file).mtimeMs;
  for (const [ext, compress] of [
    [".br", (b, done) => zlib.brotliCompress(b, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length } }, done)],
    [".gz", (b, done) => zlib.gzip(b, { level: 9 }, done)],
  ]) {
    const out = file + ext;
    if (fs.existsSync(out) && fs.statSync(out).mtimeMs >= mtime) continue;
    jobs.push(new Promise((resolve, reject) => compress(fs.readFileSync(file), (err, data) => {
      if (err) return reject(err);
      fs.writeFileSync(out, data);
      resolve();
    })));
  }
}
await Promise.all(jobs);
if (process.env.QW_WEB_VERBOSE || process.argv.includes("--sizes")) {
  let raw = 0, br = 0, gz = 0;
  for (const f of precache.filter((f) => f !== "./")) {
    raw += fs.statSync(path.join(dir, f)).size;
    br += fs.statSync(path.join(dir, f + ".br")).size;
    gz += fs.statSync(path.join(dir, f + ".gz")).size;
  }
  const mb = (n) => (n / 1e6).toFixed(2) + " MB";
  console.log(`page ${version}: ${precache.length - 1} files, ${mb(raw)} raw, ${mb(gz)} gzip, ${mb(br)} brotli`);
}
