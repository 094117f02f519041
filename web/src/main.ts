// The page: the main window's flow (inputs, sub-profession, confirmation,
// sheet) with the phone's Back, kept in this browser; the tools beside it.
import data from "tolem-site-data";
import type { Page, Tolem } from "tolem-wasm";
import { byId, type Child } from "./dom";
import { Flow, viewInHistory } from "./flow";
import { readFragment } from "./fragment";
import { opening, setAsideNote } from "./keep";
import { noteArea, quoted, say, tell } from "./notes";
import { partySection } from "./party";
import { goToPlace, keepPlace, restorePlace } from "./place";
import { Reader } from "./reading";
import { openStorage, recall } from "./store";
import { keepToken, tableNote, tableToken } from "./table";
import { buildTools } from "./tools";
import { listenForUpdates, lookForUpdates } from "./update";
import { compileModule, instantiate } from "./wasm";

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
// A place on the page comes into view; other fragments are left alone. A
// table's token is kept and goes from the address, so that a screenshot of
// it does not hand the table to anyone.
async function openFragment(reader: Reader, flow: Flow, keepNote: HTMLElement, clicked: boolean): Promise<void> {
    const fragment = readFragment(location.href);
    if (fragment.kind === "table") {
        const known = tableToken() !== null;
        history.replaceState(history.state, "", location.pathname + location.search);
        if (keepToken(fragment.token) && !known && flow.shown === "sheet") flow.render("sheet", false);
        return;
    }
    if (fragment.kind === "place" && (clicked || !restorePlace())) goToPlace(fragment.id, clicked);
    if (fragment.kind !== "character") return;
    const read = await reader.link(fragment.link, keepNote);
    history.replaceState(flow.shown ? { view: flow.shown } : null, "", location.pathname + location.search);
    if ("reason" in read) {
        (clicked ? say : tell)(keepNote, read.reason);
        return;
    }
    flow.show(read.character);
}

function main(tolem: Tolem, reader: Reader): void {
    const seedText = new URLSearchParams(location.search).get("semeno");
    const page: Page = new tolem.Page(seedText ?? "");
    const keepRow = byId<HTMLDivElement>("keep");
    const keepNote = noteArea("keep-note");
    keepRow.after(keepNote);
    if ("loading" in byId("start-note").dataset) startNote();

    const kept = recall(tolem.fieldNames().length);
    if (kept.setAside !== null) {
        const said =
            kept.inputs === null
                ? "Postavu a zadání uchované z minula nelze přečíst: jsou odložené stranou, nic se nepřepsalo."
                : "Postavu uchovanou z minula nelze přečíst: je odložená stranou, nic se nepřepsalo.";
        tell(keepNote, ...setAsideNote(said, kept.setAside, "tolem-stav.json"));
    }
    const flow = new Flow(tolem, page, kept, keepNote);
    if (seedText !== null) tellSeed(tolem, page, flow.form.note, seedText);
    const party = partySection(tolem, byId("postava"), (opened) => flow.show(opened));
    flow.party = party;
    opening(
        reader,
        keepRow,
        keepNote,
        (opened) => flow.show(opened),
        (members, name, fileName) => party.open(members, name, fileName),
    );

    // A link's fragment is a new history entry too; openFragment answers it.
    window.addEventListener("popstate", () => {
        if (location.hash !== "") return;
        flow.render(viewInHistory());
        restorePlace();
    });
    window.addEventListener("hashchange", () => void openFragment(reader, flow, keepNote, true));

    buildTools(tolem, page);
    flow.render(viewInHistory(), false);
    keepPlace();
    if (location.hash === "") restorePlace();
    void openFragment(reader, flow, keepNote, false);
    document.body.dataset.ready = "";
    performance.mark("tolem-ready");
}

function startNote(...content: Child[]): void {
    const note = byId("start-note");
    delete note.dataset.loading;
    note.replaceChildren(...content);
}

// Heard from the first script on; asked once the page works, as on a first
// visit the worker's downloads would compete with the page's own.
const offline = listenForUpdates();

const compiled = compileModule();
const started = compiled.then(instantiate);
const reader = new Reader(compiled, started);
// A link the page opens with is read at once, while the page starts.
const opened = readFragment(location.href);
if (opened.kind === "character") reader.prepare(opened.link);
openStorage();
started
    .then((tolem) => {
        main(tolem, reader);
        if (offline) startNote(tableToken() === null ? offline : tableNote);
        else lookForUpdates(startNote);
    })
    .catch((error: unknown) => startNote(`Stránku nelze spustit: ${String(error)}`));
