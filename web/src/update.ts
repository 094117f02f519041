// New versions of the page: looked for soon after the page starts and when it
// comes back after a while hidden; a waiting version is offered where the
// player is looking, and takes over when the player agrees (or by itself once
// no page of the old version is open).
import { takeOver } from "../sw/message";
import { button } from "./dom";

// Hidden this long, a page may have missed a new version.
const longAway = 60_000;

let offer: HTMLElement | null = null;
let agreed = false;

function offerNewVersion(waiting: ServiceWorker | null): void {
    if (!offer) return;
    offer.replaceChildren(
        "Je tu nová verze stránky. ",
        button("Načíst novou verzi", () => {
            if (waiting && waiting.state === "installed") {
                agreed = true;
                waiting.postMessage(takeOver);
            } else location.reload();
        }),
    );
    document.body.classList.add("update-offered");
}

// Run first of all, so that nothing the service worker does while the page
// starts goes unheard. Returns why the site cannot be kept offline, or null.
export function listenForUpdates(): string | null {
    if (!window.isSecureContext || !("serviceWorker" in navigator))
        return "Tato adresa není zabezpečená (https): stránka se neuloží pro práci bez sítě.";
    // Polite, and in place before anything is said in it, so that it is heard.
    offer = document.createElement("div");
    offer.id = "update";
    offer.className = "update";
    offer.setAttribute("role", "status");
    document.body.append(offer);
    const controlled = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
        // A first visit's worker taking over changes nothing on the page.
        if (agreed) location.reload();
        else if (controlled) offerNewVersion(null);
    });
    return null;
}

// The worker as published now: its address carries a digest of its text.
// The page fetches it itself, as the browser runs update checks, the page's
// own update() too, only when it has nothing more urgent to do: seconds after
// a page starts on a busy phone, after a short visit has ended.
async function publishedWorker(): Promise<string> {
    const response = await fetch("sw.js", { cache: "no-store" });
    if (!response.ok) throw new Error(`sw.js: ${response.status}`);
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await response.arrayBuffer()));
    const hex = Array.from(digest.subarray(0, 8), (byte) => byte.toString(16).padStart(2, "0")).join("");
    return new URL(`sw.js?v=${hex}`, location.href).href;
}

// Registers the worker once the page is ready (on a first visit its
// downloads would compete with the page's own), then looks for a new version
// at once and whenever the page comes back after a long while hidden. A new
// worker's address registers it at the priority of the page's own requests.
export function lookForUpdates(failed: (reason: string) => void): void {
    if (!offer) return;
    const found = (worker: ServiceWorker | null): void => {
        if (!worker) return;
        const waitFor = (): void => {
            if (worker.state === "installed" && navigator.serviceWorker.controller) offerNewVersion(worker);
        };
        waitFor();
        worker.addEventListener("statechange", waitFor);
    };
    let heard: ServiceWorkerRegistration | null = null;
    const look = async (): Promise<void> => {
        const known = heard ?? (await navigator.serviceWorker.getRegistration()) ?? null;
        const newest = known && (known.installing ?? known.waiting ?? known.active);
        // Without the network there is nothing newer to look for.
        const published = await publishedWorker().catch(() => null);
        let registration = known;
        if (!known || (published && newest?.scriptURL !== published))
            registration = await navigator.serviceWorker
                .register(published ?? "sw.js", { updateViaCache: "none" })
                .catch((error: unknown) => {
                    if (!known) throw error;
                    return known;
                });
        if (!registration || registration === heard) return;
        heard = registration;
        found(registration.waiting ?? registration.installing);
        registration.addEventListener("updatefound", () => found(registration.installing));
    };
    look().catch((error: unknown) => failed(`Stránka se neuloží pro práci bez sítě: ${String(error)}`));
    let hiddenSince = 0;
    document.addEventListener("visibilitychange", () => {
        if (document.hidden) hiddenSince = Date.now();
        else if (Date.now() - hiddenSince >= longAway) void look().catch(() => undefined);
    });
}
