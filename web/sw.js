// The page's service worker: keeps one whole build in a cache named by its version, so the
// game loads and plays without a network after one visit. web/package.mjs writes the version
// (a hash of the build's files) and their list in. A new build installs beside the running one
// and waits: the page hands over to it when it next loads (page.js), so a running game never
// gets files of two builds. Saves live in IndexedDB, which this worker never touches.
const VERSION = /*VERSION*/"";
const FILES = /*FILES*/[];
const CACHE = "quillway-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("quillway-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

// The page's own files from the cache (the page's address, or index.html, with any query, is
// the page); anything else, or a file missing from the cache, from the network.
const scope = new URL("./", self.location).pathname;
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const page = url.pathname === scope || url.pathname === scope + "index.html";
  const key = page ? "./" : request;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(key, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
