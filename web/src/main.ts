// The page: the main window's flow (inputs, sub-profession, confirmation,
// sheet) with the phone's Back, kept in this browser; the tools beside it.
import createTolem, { type Character, type Page, type Tolem } from "tolem-wasm";
import { text, title } from "./captions";
import { button, byId, type Child, el } from "./dom";
import { confirmation, type Inputs, runForm, subprofessionChoice } from "./form";
import { readFragment } from "./fragment";
import { copy, opening, save, setAsideNote } from "./keep";
import { noteArea, quoted, say, tell } from "./notes";
import { partySection } from "./party";
import { goToPlace, keepPlace, restorePlace } from "./place";
import { linkTo, readLink, sharePanel } from "./share";
import { renderSheet } from "./sheet";
import { type Kept, keep, recall } from "./store";
import { buildTools } from "./tools";
import { listenForUpdates, lookForUpdates } from "./update";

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
    if (kept.setAside !== null)
        tell(
            keepNote,
            ...setAsideNote(
                "Postavu a zadání uchované z minula nelze přečíst: jsou odložené stranou, nic se nepřepsalo.",
                kept.setAside,
                "tolem-stav.json",
            ),
        );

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
    function remember(parts: Partial<Kept>): void {
        if (keep(parts, fieldCount) || keepRefused) return;
        keepRefused = true;
        say(keepNote, "Prohlížeč stránce nedovolí nic uchovat: po obnovení stránky budou zadání i postava pryč.");
    }
    const rememberInputs = (): void => remember({ inputs: form.values() });
    byId("run").addEventListener("change", rememberInputs);
    byId("run").addEventListener("input", rememberInputs);

    // The character at hand, shown again without a new Generuj.
    const showAgain = button("Ukázat postavu", () => go("sheet"), { hidden: "" });
    keepRow.append(showAgain);

    function sheetView(shown: Character): HTMLElement {
        const note = noteArea("sheet-note");
        const share = async (): Promise<void> => {
            const link = await linkTo(tolem, shown);
            view.querySelector("#share")?.remove();
            const panel = sharePanel(link, shown.fields[0]);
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
        if (location.hash !== "") return;
        render(viewInHistory());
        restorePlace();
    });

    function take(made: Character): void {
        character = made;
        remember({ inputs: form.values(), character });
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
    // A place on the page comes into view; other fragments are left alone.
    async function openFragment(clicked: boolean): Promise<void> {
        const fragment = readFragment(location.href);
        if (fragment.kind === "place" && (clicked || !restorePlace())) goToPlace(fragment.id, clicked);
        if (fragment.kind !== "character") return;
        const read = await readLink(tolem, fragment.link);
        history.replaceState(viewShown ? { view: viewShown } : null, "", location.pathname + location.search);
        if ("reason" in read) {
            (clicked ? say : tell)(keepNote, read.reason);
            return;
        }
        show(read.character);
    }
    window.addEventListener("hashchange", () => void openFragment(true));

    buildTools(tolem, page);
    render(viewInHistory(), false);
    keepPlace();
    if (location.hash === "") restorePlace();
    void openFragment(false);
    document.body.dataset.ready = "";
    performance.mark("tolem-ready");
}

function startNote(...content: Child[]): void {
    const note = byId("start-note");
    delete note.dataset.loading;
    note.replaceChildren(...content);
}

// Heard from the first script on; asked once the page works.
const offline = listenForUpdates();

// The module by its name with its digest, so that it is of this page's version.
declare const TOLEM_WASM: string;
createTolem({ locateFile: () => new URL(TOLEM_WASM, import.meta.url).href }).then(
    (tolem) => {
        main(tolem);
        if (offline) startNote(offline);
        else lookForUpdates(startNote);
    },
    (error: unknown) => startNote(`Stránku nelze spustit: ${String(error)}`),
);
