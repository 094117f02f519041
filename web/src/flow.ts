// The main window's flow on the page: the inputs, the sub-profession, the
// confirmation and the sheet, each view one history entry above the inputs so
// that the phone's Back closes it; the inputs and the character kept in this
// browser.
import type { Character, Page, Tolem } from "tolem-wasm";
import { text, title } from "./captions";
import { button, byId, el } from "./dom";
import { confirmation, type Inputs, type RunForm, runForm, subprofessionChoice } from "./form";
import { copy, save } from "./keep";
import { noteArea, say } from "./notes";
import type { Party } from "./party";
import { field } from "./record";
import { linkTo, sharePanel } from "./share";
import { sheetBody } from "./sheet";
import { type Kept, keep } from "./store";
import { sendControls } from "./table";

export type View = "choice" | "confirmation" | "sheet";

export function viewInHistory(): View | null {
    const view = (history.state as { view?: unknown } | null)?.view;
    return view === "choice" || view === "confirmation" || view === "sheet" ? view : null;
}

interface SheetActions {
    back(): void;
    addToParty(character: Character): void;
}

interface SheetView {
    readonly view: HTMLElement;
    show(character: Character): void;
}

// The sheet with the sheet window's menu as buttons, and sharing; built once,
// then showing each character in turn.
function sheetView(tolem: Tolem, actions: SheetActions): SheetView {
    let shown: Character | null = null;
    const note = noteArea("sheet-note");
    const share = async (shown: Character): Promise<void> => {
        const link = await linkTo(tolem, shown);
        view.querySelector("#share")?.remove();
        const panel = sharePanel(tolem, link, field(shown, "Jmeno"));
        note.after(panel);
        panel.querySelector<HTMLElement>("h3")?.focus();
        panel.scrollIntoView({ block: "nearest" });
    };
    const body = sheetBody();
    let sent: ReturnType<typeof sendControls> = null;
    const view = el(
        "section",
        { id: "sheet", class: "sheet", "aria-labelledby": "sheet-title" },
        el("h2", { id: "sheet-title", tabindex: "-1" }, title("Form2")),
        el(
            "div",
            { class: "actions" },
            button(text("Form2", "mnuTisk"), () => window.print()),
            button(text("Form2", "mnuZpet"), actions.back),
            button(text("Form2", "mnuUlozitPostavu"), () => shown && save(tolem, shown, note)),
            button(text("Form2", "mnuKopirovatText"), () => shown && copy(tolem, shown, note)),
            button("Sdílet", () => {
                if (shown) share(shown).catch((error: unknown) => say(note, `Odkaz nelze vytvořit: ${String(error)}`));
            }),
            button("Přidat do družiny", () => shown && actions.addToParty(shown)),
        ),
        note,
        ...body.nodes,
    );
    const show = (character: Character): void => {
        shown = character;
        // What was said and shared about the character shown before goes.
        view.querySelector("#share")?.remove();
        view.querySelector(".copy-text")?.remove();
        if (note.hasChildNodes()) note.replaceChildren();
        body.show(character.fields);
        // A table's token may come after the sheet was built.
        sent ??= sendControls(tolem, () => shown);
        if (sent && !sent.control.isConnected) {
            view.querySelector(":scope > .actions")?.append(sent.control);
            note.after(sent.status);
        }
        // The character file's compact form, as the command line writes it.
        view.dataset.characterFile = tolem.characterLine(character);
    };
    return { view, show };
}

export class Flow {
    readonly form: RunForm;
    party: Party | null = null;
    private character: Character | null;
    private viewShown: View | null = null;
    private keepRefused = false;
    private sheet: SheetView | null = null;
    private readonly place = byId<HTMLDivElement>("flow");
    // The character at hand, shown again without a new Generuj.
    private readonly showAgain = button("Ukázat postavu", () => this.go("sheet"), { hidden: "" });

    constructor(
        private readonly tolem: Tolem,
        private readonly page: Page,
        kept: Kept,
        private readonly keepNote: HTMLElement,
    ) {
        this.character = kept.character;
        this.form = runForm(tolem, byId<HTMLFormElement>("run"), (inputs) => this.generate(inputs));
        if (kept.inputs) this.form.fill(kept.inputs);
        // Only what changed is kept, so another tab's newer character stays.
        const rememberInputs = (): void => this.remember({ inputs: this.form.values() });
        byId("run").addEventListener("change", rememberInputs);
        byId("run").addEventListener("input", rememberInputs);
        byId("keep").append(this.showAgain);
    }

    get shown(): View | null {
        return this.viewShown;
    }

    private remember(parts: Partial<Kept>): void {
        if (keep(parts, this.tolem.fieldNames().length) || this.keepRefused) return;
        this.keepRefused = true;
        say(this.keepNote, "Prohlížeč stránce nedovolí nic uchovat: po obnovení stránky budou zadání i postava pryč.");
    }

    private viewOf(view: View | null): HTMLElement | null {
        if (view === "choice") {
            const inputs = this.form.values();
            const pair = this.tolem.subprofessions(inputs.run.profession);
            if (pair && inputs.run.level === this.tolem.sixthLevel()) return subprofessionChoice(pair, (i) => this.make(inputs, i));
        }
        if (view === "confirmation" && this.character)
            return confirmation(
                () => this.go("sheet"),
                () => this.back(),
            );
        if (view === "sheet" && this.character) {
            this.sheet ??= sheetView(this.tolem, {
                back: () => this.back(),
                addToParty: (character) => this.party?.add(character),
            });
            this.sheet.show(this.character);
            return this.sheet.view;
        }
        return null;
    }

    // Shows a view of the flow, or the inputs alone. After a click the focus
    // goes to its first control, to the inputs' Generuj when there is none;
    // a page that opens leaves it where the browser puts it.
    render(view: View | null, moveFocus = true): void {
        const shown = this.viewOf(view);
        this.viewShown = shown ? view : null;
        this.place.replaceChildren(...(shown ? [shown] : []));
        this.showAgain.hidden = !this.character || view === "sheet";
        if (!moveFocus) return;
        const focus = shown?.querySelector<HTMLElement>("h2[tabindex], button") ?? this.form.generate;
        focus.focus();
        shown?.scrollIntoView({ block: "nearest" });
    }

    go(view: View): void {
        if (!viewInHistory()) {
            history.pushState({ view }, "");
            this.render(view);
            return;
        }
        this.render(view);
        // Writing the history entry costs a slow phone tens of milliseconds:
        // it waits for the view to be painted (Back already has its entry).
        requestAnimationFrame(() =>
            setTimeout(() => {
                if (viewInHistory()) history.replaceState({ view }, "");
            }),
        );
    }

    back(): void {
        if (viewInHistory()) history.back();
        else this.render(null);
    }

    private take(made: Character): void {
        this.character = made;
        this.remember({ inputs: this.form.values(), character: made });
    }

    private make(inputs: Inputs, subprofession: number): void {
        const made = this.page.character(
            inputs.name,
            this.tolem.races().indexOf(inputs.run.race),
            this.tolem.professions().indexOf(inputs.run.profession),
            this.tolem.levels().indexOf(inputs.run.level),
            subprofession,
        );
        if (made === null) {
            say(this.form.note, "Postavu z těchto zadání nelze vytvořit.");
            return;
        }
        this.take(made);
        this.go("confirmation");
    }

    private generate(inputs: Inputs): void {
        const pair = this.tolem.subprofessions(inputs.run.profession);
        if (inputs.run.level === this.tolem.sixthLevel() && pair) this.go("choice");
        else this.make(inputs, -1);
    }

    // An opened character: its inputs filled in as the desktop fills them, its sheet shown.
    show(opened: Character): void {
        this.form.fill(this.tolem.inputsShown(opened));
        this.take(opened);
        this.go("sheet");
    }
}
