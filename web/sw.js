// The page's service worker: keeps one whole build in a cache named by its version, so the
// game loads and plays without a network after one visit. web/package.mjs writes the version
// (a hash of the build's files) and their list in. A new build installs beside the running one
// and waits; the next load of the page is the new build's (see the fetch handler), and that page
// asks the new worker to take over (page.js). A running game never gets files of two builds.
// Saves live in IndexedDB, which this worker never touches.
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
// the page); anything else, or a file missing from the cache, from the network. A newer build
// installed beside this one (waiting for this worker to let go, which the browser may put off)
// already serves the next load: that page, and every file it asks for, come from its cache, so
// no page mixes two builds.
const scope = new URL("./", self.location).pathname;
const pageBuilds = new Map();  // a page (client id) -> the cache it was loaded from
async function newerBuild() {
  if (!self.registration.waiting) return null;
  const names = await caches.keys();
  return names.find((n) => n.startsWith("quillway-") && n !== CACHE) || null;
}
async function answer(event, page) {
  let name = pageBuilds.get(event.clientId) || CACHE;
  if (page) {
    name = (await newerBuild()) || CACHE;
    if (event.resultingClientId) pageBuilds.set(event.resultingClientId, name);
  }
  const hit = await (await caches.open(name)).match(page ? "./" : event.request, { ignoreSearch: true });
  return hit || fetch(event.request);
}
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const page = url.pathname === scope || url.pathname === scope + "index.html";
  event.respondWith(answer(event, page));
});
