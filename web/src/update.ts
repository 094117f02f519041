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

// Registers the worker once the page is ready (on a first visit its
// downloads would compete with the page's own), then asks for a new version
// when the page is idle and whenever it comes back after a long while hidden.
export function lookForUpdates(failed: (reason: string) => void): void {
    if (!offer) return;
    // Registering again would wait behind the browser's own checks; the
    // registration there is asked at once.
    const registered = navigator.serviceWorker
        .getRegistration()
        .then((registration) => registration ?? navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }));
    registered.then(
        (registration) => {
            const found = (worker: ServiceWorker | null): void => {
                if (!worker) return;
                const waitFor = (): void => {
                    if (worker.state === "installed" && navigator.serviceWorker.controller) offerNewVersion(worker);
                };
                waitFor();
                worker.addEventListener("statechange", waitFor);
            };
            found(registration.waiting ?? registration.installing);
            registration.addEventListener("updatefound", () => found(registration.installing));
            // Without the network there is nothing newer to look for.
            const ask = (): void => void registration.update().catch(() => undefined);
            if ("requestIdleCallback" in window) requestIdleCallback(ask, { timeout: 500 });
            else setTimeout(ask, 0);
            let hiddenSince = 0;
            document.addEventListener("visibilitychange", () => {
                if (document.hidden) hiddenSince = Date.now();
                else if (Date.now() - hiddenSince >= longAway) ask();
            });
        },
        (error: unknown) => failed(`Stránka se neuloží pro práci bez sítě: ${String(error)}`),
    );
}
