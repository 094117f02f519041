// Keeps the whole site after one visit, so that the page opens and generates
// with the network off. The build names the site's files and their digest; a
// new digest makes a new cache, filled from the network. A new version waits
// until no page of the old one is open, or a player agrees to load it, so
// that a page never mixes the files of two versions.
import { takeOver } from "./message";

declare const SITE: { version: string; files: string[] };
const worker = self as unknown as ServiceWorkerGlobalScope;

const cacheName = `tolem-${SITE.version}`;

// A rule of the browser's static routing: requests it matches are answered
// from `source` without starting this worker's script.
interface Route {
    condition: { urlPattern?: unknown; requestMethod?: string };
    source: { cacheName: string };
}
type Routed = ExtendableEvent & { addRoutes?: (routes: Route[]) => Promise<void> };

worker.addEventListener("install", (event) => {
    // Past the browser's HTTP cache: a host's max-age would fill the new cache
    // with the old files.
    const fresh = SITE.files.map((file) => new Request(file, { cache: "reload" }));
    event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(fresh)));
    // The kept copy answers at once, the worker's script never started for it
    // (a stopped worker takes a phone a tenth of a second to start); what the
    // copy lacks goes to the network. An address with a query (?semeno=N) is
    // left to the fetch handler, which finds the page under its plain address.
    const routed = (event as Routed).addRoutes;
    const Pattern = (globalThis as { URLPattern?: new (init: { search: string }) => unknown }).URLPattern;
    if (typeof routed !== "function" || typeof Pattern !== "function") return;
    const routes = [{ condition: { urlPattern: new Pattern({ search: "" }), requestMethod: "GET" }, source: { cacheName } }];
    try {
        event.waitUntil(routed.call(event, routes).catch(() => undefined));
    } catch {
        // A browser that knows routes but not these conditions uses the fetch handler.
    }
});

worker.addEventListener("message", (event) => {
    if (event.data === takeOver) event.waitUntil(worker.skipWaiting());
});

// The old version's cache goes once no page uses it.
worker.addEventListener("activate", (event) => {
    event.waitUntil(
        (async () => {
            const old = (await caches.keys()).filter((name) => name.startsWith("tolem-") && name !== cacheName);
            await Promise.all(old.map((name) => caches.delete(name)));
            await worker.clients.claim();
        })(),
    );
});

// The kept copy first; the page's address may carry ?semeno=N.
worker.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== worker.location.origin) return;
    event.respondWith(
        caches
            .open(cacheName)
            .then((cache) => cache.match(request, { ignoreSearch: request.mode === "navigate" }))
            .then((kept) => kept ?? fetch(request)),
    );
});
