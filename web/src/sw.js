// The service worker: every file of the site is kept in a cache named after the site's build, so
// that once loaded the page and the engine work with no network, a reload included. The build
// writes in the list of files and its version; a new build's worker replaces the old cache.
const VERSION = "__VERSION__"
const FILES = __FILES__
const CACHE = `ostrel-${VERSION}`

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()))
})

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((name) => name.startsWith("ostrel-") && name !== CACHE)
            .map((name) => caches.delete(name))))
        .then(() => self.clients.claim()))
})

// The cache first (the page's address stands for index.html, whatever its query), else the network.
self.addEventListener("fetch", (event) => {
    const request = event.request
    if (request.method !== "GET" || new URL(request.url).origin !== location.origin) {
        return
    }
    const key = request.mode === "navigate" ? "./" : request
    event.respondWith(caches.open(CACHE)
        .then((cache) => cache.match(key, {ignoreSearch: request.mode === "navigate"}))
        .then((cached) => cached ?? fetch(request)))
})
