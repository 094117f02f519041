// The page: the main window's flow (inputs, sub-profession, confirmation,
// sheet) with the phone's Back, kept in this browser; the tools beside it.
import data from "tolem-site-data";
import createTolem, { type Page, type Tolem } from "tolem-wasm";
import { updated } from "../sw/message";
import { button, byId, type Child } from "./dom";
import { Flow, viewInHistory } from "./flow";
import { opening } from "./keep";
import { noteArea, quoted, say, tell } from "./notes";
import { partySection } from "./party";
import { readLink } from "./share";
import { recall } from "./store";
import { buildTools } from "./tools";

// What the address's ?semeno= did to the page's sources.
function tellSeed(tolem: Tolem, page: Page, note: HTMLElement, seedText: string): void {
    tell(
        note,
        ...(page.seeded()
            ? ["Semeno ", quoted(seedText), ": postavy, hody i životy jdou jako z příkazu tolem se semenem ", quoted(seedText), "."]
            : ["Semeno „", quoted(tolem.shownText(seedText)), `“ není celé číslo ${data.seedRange}; hází se náhodně.`]),
    );
}

// A character link opens to its sheet; a refused one leaves the character
// shown as it was. The fragment goes, so a reload keeps what is shown next.
async function openLink(tolem: Tolem, flow: Flow, keepNote: HTMLElement, clicked: boolean): Promise<void> {
    if (location.hash === "") return;
    const read = await readLink(tolem, location.href);
    history.replaceState(flow.shown ? { view: flow.shown } : null, "", location.pathname + location.search);
    if ("reason" in read) {
        (clicked ? say : tell)(keepNote, read.reason);
        return;
    }
    flow.show(read.character);
}

function main(tolem: Tolem): void {
    const seedText = new URLSearchParams(location.search).get("semeno");
    const page: Page = new tolem.Page(seedText ?? "");
    const keepRow = byId<HTMLDivElement>("keep");
    const keepNote = noteArea("keep-note");
    keepRow.after(keepNote);
    if ("loading" in byId("start-note").dataset) startNote();

    const flow = new Flow(tolem, page, recall(tolem.fieldNames().length), keepNote);
    if (seedText !== null) tellSeed(tolem, page, flow.form.note, seedText);
    const party = partySection(tolem, byId("postava"), (opened) => flow.show(opened));
    flow.party = party;
    opening(
        tolem,
        keepRow,
        keepNote,
        (opened) => flow.show(opened),
        (characters, fileName) => party.replace(characters, fileName),
    );

    // A link's fragment is a new history entry too; openLink answers it.
    window.addEventListener("popstate", () => {
        if (location.hash === "") flow.render(viewInHistory());
    });
    window.addEventListener("hashchange", () => void openLink(tolem, flow, keepNote, true));

    buildTools(tolem, page);
    flow.render(viewInHistory(), false);
    void openLink(tolem, flow, keepNote, false);
    document.body.dataset.ready = "";
    performance.mark("tolem-ready");
}

function startNote(...content: Child[]): void {
    const note = byId("start-note");
    delete note.dataset.loading;
    note.replaceChildren(...content);
}

// The service worker tells when a new version took over from the one on
// screen; a reload shows it, and loses nothing.
function keepSiteOffline(): void {
    if (!window.isSecureContext || !("serviceWorker" in navigator)) {
        startNote("Tato adresa není zabezpečená (https): stránka se neuloží pro práci bez sítě.");
        return;
    }
    const container = navigator.serviceWorker;
    container.addEventListener("message", (event) => {
        if (event.data === updated)
            startNote(
                "Je tu nová verze stránky. ",
                button("Načíst novou verzi", () => location.reload()),
            );
    });
    container.register("sw.js", { updateViaCache: "none" }).then(
        // Without the network there is nothing newer to look for.
        (registration) => registration.update().catch(() => undefined),
        (error: unknown) => startNote(`Stránka se neuloží pro práci bez sítě: ${String(error)}`),
    );
}

// The service worker fills its cache from the network once the page has
// started, not competing with the page's own files on a slow line.
createTolem().then(
    (tolem) => {
        main(tolem);
        keepSiteOffline();
    },
    (error: unknown) => startNote(`Stránku nelze spustit: ${String(error)}`),
);
