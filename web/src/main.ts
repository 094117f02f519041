// The page: the main window's flow (inputs, sub-profession, confirmation,
// sheet) with the phone's Back, kept in this browser; the tools beside it.
import createTolem, { type Character, type Page, type Tolem } from "tolem-wasm";
import { updated } from "../sw/message";
import { text, title } from "./captions";
import { button, byId, type Child, el } from "./dom";
import { confirmation, type Inputs, runForm, subprofessionChoice } from "./form";
import { copy, opening, save } from "./keep";
import { noteArea, quoted, say, tell } from "./notes";
import { partySection } from "./party";
import { linkTo, readLink, sharePanel } from "./share";
import { renderSheet } from "./sheet";
import { keep, recall } from "./store";
import { buildTools } from "./tools";

type View = "choice" | "confirmation" | "sheet";

function viewInHistory(): View | null {
    const view = (history.state as { view?: unknown } | null)?.view;
    return view === "choice" || view === "confirmation" || view === "sheet" ? view : null;
}

function main(tolem: Tolem): void {
    const seedText = new URLSearchParams(location.search).get("semeno");
    const page: Page = new tolem.Page(seedText ?? "");
    const fieldCount = tolem.fieldNames().length;
    const kept = recall(fieldCount);
    let character: Character | null = kept.character;

    const flow = byId<HTMLDivElement>("flow");
    const keepRow = byId<HTMLDivElement>("keep");
    const keepNote = noteArea("keep-note");
    keepRow.after(keepNote);
    if ("loading" in byId("start-note").dataset) startNote();

    const form = runForm(tolem, byId<HTMLFormElement>("run"), generate);
    if (kept.inputs) form.fill(kept.inputs);
    if (seedText !== null) {
        tell(
            form.note,
            ...(page.seeded()
                ? ["Semeno ", quoted(seedText), ": postavy, hody i životy jdou jako z příkazu tolem se semenem ", quoted(seedText), "."]
                : ["Semeno „", quoted(tolem.shownText(seedText)), "“ není celé číslo od 0 do 18446744073709551615; hází se náhodně."]),
        );
    }

    let keepRefused = false;
    function remember(): void {
        if (keep({ inputs: form.values(), character }) || keepRefused) return;
        keepRefused = true;
        say(keepNote, "Prohlížeč stránce nedovolí nic uchovat: po obnovení stránky budou zadání i postava pryč.");
    }
    byId("run").addEventListener("change", remember);
    byId("run").addEventListener("input", remember);

    // The character at hand, shown again without a new Generuj.
    const showAgain = button("Ukázat postavu", () => go("sheet"), { hidden: "" });
    keepRow.append(showAgain);

    function sheetView(shown: Character): HTMLElement {
        const note = noteArea("sheet-note");
        const share = async (): Promise<void> => {
            const link = await linkTo(tolem, shown);
            view.querySelector("#share")?.remove();
            const panel = sharePanel(tolem, link, shown.fields[0]);
            note.after(panel);
            panel.querySelector<HTMLElement>("h3")?.focus();
            panel.scrollIntoView({ block: "nearest" });
        };
        const view = el(
            "section",
            { id: "sheet", class: "sheet", "aria-labelledby": "sheet-title" },
            el("h2", { id: "sheet-title", tabindex: "-1" }, title("Form2")),
            el(
                "div",
                { class: "actions" },
                button(text("Form2", "mnuTisk"), () => window.print()),
                button(text("Form2", "mnuZpet"), back),
                button(text("Form2", "mnuUlozitPostavu"), () => save(tolem, shown, note)),
                button(text("Form2", "mnuKopirovatText"), () => copy(tolem, shown, note)),
                button("Sdílet", () => {
                    share().catch((error: unknown) => say(note, `Odkaz nelze vytvořit: ${String(error)}`));
                }),
                button("Přidat do družiny", () => party.add(shown)),
            ),
            note,
            renderSheet(shown.fields),
        );
        // The character file's compact form, as the command line writes it.
        view.dataset.characterFile = tolem.characterLine(shown);
        return view;
    }

    function viewOf(view: View | null): HTMLElement | null {
        const inputs = form.values();
        const pair = tolem.subprofessions(inputs.run.profession);
        if (view === "choice" && pair && inputs.run.level === tolem.sixthLevel()) return subprofessionChoice(pair, (i) => make(inputs, i));
        if (view === "confirmation" && character) return confirmation(() => go("sheet"), back);
        if (view === "sheet" && character) return sheetView(character);
        return null;
    }

    // Shows a view of the flow, or the inputs alone. After a click the focus
    // goes to its first control, to the inputs' Generuj when there is none;
    // a page that opens leaves it where the browser puts it.
    let viewShown: View | null = null;
    function render(view: View | null, moveFocus = true): void {
        const shown = viewOf(view);
        viewShown = shown ? view : null;
        flow.replaceChildren(...(shown ? [shown] : []));
        showAgain.hidden = !character || view === "sheet";
        if (!moveFocus) return;
        const focus = shown?.querySelector<HTMLElement>("h2[tabindex], button") ?? form.generate;
        focus.focus();
        shown?.scrollIntoView({ block: "nearest" });
    }

    // Every view of the flow is one history entry above the inputs, so the
    // phone's Back closes it.
    function go(view: View): void {
        if (viewInHistory()) history.replaceState({ view }, "");
        else history.pushState({ view }, "");
        render(view);
    }

    function back(): void {
        if (viewInHistory()) history.back();
        else render(null);
    }
    // A link's fragment is a new history entry too; openLink answers it.
    window.addEventListener("popstate", () => {
        if (location.hash === "") render(viewInHistory());
    });

    function take(made: Character): void {
        character = made;
        remember();
    }

    function make(inputs: Inputs, subprofession: number): void {
        const made = page.character(
            inputs.name,
            tolem.races().indexOf(inputs.run.race),
            tolem.professions().indexOf(inputs.run.profession),
            tolem.levels().indexOf(inputs.run.level),
            subprofession,
        );
        if (made === null) {
            say(form.note, "Postavu z těchto zadání nelze vytvořit.");
            return;
        }
        take(made);
        go("confirmation");
    }

    function generate(inputs: Inputs): void {
        const pair = tolem.subprofessions(inputs.run.profession);
        if (inputs.run.level === tolem.sixthLevel() && pair) go("choice");
        else make(inputs, -1);
    }

    function show(opened: Character): void {
        form.fill(tolem.inputsShown(opened));
        take(opened);
        go("sheet");
    }
    const party = partySection(tolem, byId("postava"), show);
    opening(tolem, keepRow, keepNote, show, (characters, fileName) => party.replace(characters, fileName));

    // A character link opens to its sheet; a refused one leaves the character
    // shown as it was. The fragment goes, so a reload keeps what is shown next.
    async function openLink(clicked: boolean): Promise<void> {
        if (location.hash === "") return;
        const read = await readLink(tolem, location.href);
        history.replaceState(viewShown ? { view: viewShown } : null, "", location.pathname + location.search);
        if ("reason" in read) {
            (clicked ? say : tell)(keepNote, read.reason);
            return;
        }
        show(read.character);
    }
    window.addEventListener("hashchange", () => void openLink(true));

    buildTools(tolem, page);
    render(viewInHistory(), false);
    void openLink(false);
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
