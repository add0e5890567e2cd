// Serves a built page on 127.0.0.1: each file's brotli or gzip copy (written by web/package.mjs)
// when the browser accepts it, with its Content-Encoding, the right types, and no caching by the
// browser beyond asking again (the service worker keeps the offline copy).
// Usage: node web/serve.mjs WEB_DIR [PORT]; the browser test starts it from its own code.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png", ".webmanifest": "application/manifest+json", ".json": "application/json",
};

// `routes` answers some addresses itself (path -> [type, body]); `hold(path)` may return a
// promise the answer waits for.
export function createServer(dir, { routes = {}, hold = null } = {}) {
  const root = path.resolve(dir);
  return http.createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/\/$/, "/index.html");
    if (routes[name]) {
      res.writeHead(200, { "Content-Type": routes[name][0] });
      res.end(routes[name][1]);
      return;
    }
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    if (hold) await hold(name);
    const accepted = String(req.headers["accept-encoding"] || "");
    const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache", Vary: "Accept-Encoding" };
    let body = file;
    for (const [encoding, ext] of [["br", ".br"], ["gzip", ".gz"]]) {
      if (new RegExp(`\\b${encoding}\\b`).test(accepted) && fs.existsSync(file + ext) && fs.statSync(file + ext).mtimeMs >= fs.statSync(file).mtimeMs) {
        headers["Content-Encoding"] = encoding;
        body = file + ext;
        break;
      }
    }
    headers["Content-Length"] = fs.statSync(body).size;
    res.writeHead(200, headers);
    if (req.method === "HEAD") return res.end();
    fs.createReadStream(body).pipe(res);
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir, port = "8016"] = process.argv.slice(2);
  if (!dir || !fs.existsSync(path.join(dir, "index.html"))) {
    console.error(`web/serve.mjs: no built page in '${dir ?? ""}'`);
    process.exit(2);
  }
  createServer(dir).listen(Number(port), "127.0.0.1", () => console.log(`serving ${dir} at http://127.0.0.1:${port}/ (Ctrl-C stops)`));
}
