// The main window's inputs and its "Generuj", the sub-profession window and
// the confirmation, as parts of the page.
import type { RunInput, Tolem } from "tolem-wasm";
import { caption, text, title } from "./captions";
import { button, el, field, select } from "./dom";
import { noteArea, say } from "./notes";

export interface Inputs {
    name: string;
    run: RunInput;
}

export interface RunForm {
    generate: HTMLButtonElement;
    note: HTMLElement;
    values(): Inputs;
    // As the desktop's main window shows an opened character's inputs; a
    // text that is not on a list leaves that list unchosen.
    fill(inputs: Inputs): void;
}

function choose(list: HTMLSelectElement, value: string): void {
    list.value = value;
    if (list.selectedIndex < 0) list.selectedIndex = 0;
}

// `generate` is called with every list chosen; else the form says what is missing.
export function runForm(tolem: Tolem, form: HTMLFormElement, generate: (inputs: Inputs) => void): RunForm {
    const name = el("input", { type: "text", autocomplete: "off", spellcheck: "false" });
    name.value = text("Form1", "Text1");
    const race = select(text("Form1", "Combo1"), tolem.races());
    const profession = select(text("Form1", "Combo2"), tolem.professions());
    const level = select(text("Form1", "Combo3"), tolem.levels());
    const submit = el("button", { type: "submit", class: "primary" }, text("Form1", "Command1"));
    const note = noteArea("notice");
    form.append(
        field("jmeno", caption("Form1", "Text1"), name),
        field("rasa", caption("Form1", "Combo1"), race),
        field("povolani", caption("Form1", "Combo2"), profession),
        field("uroven", caption("Form1", "Combo3"), level),
        submit,
        note,
    );
    form.setAttribute("aria-label", title("Form1"));
    // The box stops taking characters at the longest name, counted in code
    // points as every front end counts them (maxlength counts UTF-16 units).
    name.addEventListener("input", () => {
        const problem = tolem.nameProblem(name.value.toWellFormed());
        if (problem === "") return;
        name.value = Array.from(name.value).slice(0, tolem.longestName()).join("");
        say(note, problem);
    });

    const values = (): Inputs => ({
        // Lone surrogates cannot be written as UTF-8: they become U+FFFD, as in
        // any text the desktop reads.
        name: name.value.toWellFormed(),
        run: { race: race.value, profession: profession.value, level: level.value },
    });
    form.addEventListener("submit", (event) => {
        event.preventDefault();
        const problem = tolem.nameProblem(name.value.toWellFormed());
        if (problem !== "") {
            say(note, problem);
            name.focus();
            return;
        }
        const missing = [race, profession, level].find((list) => list.value === "");
        if (missing) {
            say(note, "Zvolte rasu, povolání i úroveň.");
            missing.focus();
            return;
        }
        say(note);
        generate(values());
    });
    return {
        generate: submit,
        note,
        values,
        fill(inputs) {
            name.value = inputs.name;
            choose(race, inputs.run.race);
            choose(profession, inputs.run.profession);
            choose(level, inputs.run.level);
        },
    };
}

// The sub-profession window: the profession's two, the first focused.
export function subprofessionChoice(pair: readonly string[], chosen: (index: number) => void): HTMLElement {
    const choices = pair.map((choice, i) => button(choice, () => chosen(i)));
    return el(
        "section",
        { class: "dialog", "aria-labelledby": "subprofession-title" },
        el("h2", { id: "subprofession-title" }, title("Form4")),
        el("div", { class: "actions" }, ...choices),
    );
}

// The confirmation window: "Podívat" shows the sheet, "Zpět" the inputs.
export function confirmation(view: () => void, back: () => void): HTMLElement {
    return el(
        "section",
        { class: "dialog", "aria-labelledby": "confirmation-text" },
        el("p", { id: "confirmation-text" }, text("Form7", "Label1")),
        el("div", { class: "actions" }, button(text("Form7", "Command1"), view), button(text("Form7", "Command2"), back)),
    );
}
