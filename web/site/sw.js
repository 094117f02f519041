// Keeps the whole site after one visit, so the page opens and generates with
// the network off. The build writes the list of files and their digest below;
// a new digest makes a new cache and drops the old one.
const site = { version: "", files: [] }; // written by scripts/web
const cacheName = `tolem-${site.version}`;

self.addEventListener("install", (event) => {
    event.waitUntil(
        caches
            .open(cacheName)
            .then((cache) => cache.addAll(site.files))
            .then(() => self.skipWaiting()),
    );
});

self.addEventListener("activate", (event) => {
    event.waitUntil(
        caches
            .keys()
            .then((names) => Promise.all(names.filter((name) => name.startsWith("tolem-") && name !== cacheName).map((name) => caches.delete(name))))
            .then(() => self.clients.claim()),
    );
});

// The kept copy first; the page's address may carry ?semeno=N.
self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(
        caches
            .open(cacheName)
            .then((cache) => cache.match(request, { ignoreSearch: request.mode === "navigate" }))
            .then((kept) => kept ?? fetch(request)),
    );
});
