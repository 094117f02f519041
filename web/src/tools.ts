// The tools menu's windows as sections, each named like its menu entry: the
// dice, monster hit points, the experience table and the help.
import data from "tolem-site-data";
import type { Page, Tolem } from "tolem-wasm";
import { caption, text, title } from "./captions";
import { button, byId, type Child, el, field } from "./dom";
import { experienceTables } from "./experience";
import { noteArea, say } from "./notes";

type Section = (id: string, heading: string, menuEntry: string, ...content: Child[]) => void;

// A result named for its tool, as both windows call theirs the same.
function result(form: "Form5" | "Form9", what: string): HTMLOutputElement {
    return el("output", { "aria-label": `${caption(form, "Label1")} ${what}`, "aria-live": "polite" });
}

// Why an input gave nothing: the note to place under its form, and what
// says the reason there and marks the input.
function refusal(input: HTMLInputElement, id: string): [HTMLElement, (reason: string | null) => void] {
    const note = noteArea(id);
    input.setAttribute("aria-describedby", id);
    const tell = (reason: string | null): void => {
        if (reason === null) {
            input.removeAttribute("aria-invalid");
            say(note);
        } else {
            input.setAttribute("aria-invalid", "true");
            say(note, reason);
        }
    };
    return [note, tell];
}

// Dice: the window's two throws, and the command line's notation; the
// result names what was thrown.
function diceSection(tolem: Tolem, page: Page, section: Section): void {
    const diceResult = result("Form9", "hodu");
    const notation = el("input", { type: "text", autocomplete: "off", spellcheck: "false" });
    notation.value = "3k6+1";
    const notationForm = el(
        "form",
        { class: "inline" },
        field("kostka-zapis", "Hod podle zápisu", notation),
        el("button", { type: "submit" }, "Hoď"),
    );
    const [notationNote, refuseNotation] = refusal(notation, "dice-hint");
    const throwDice = (expression: string, typed: boolean): void => {
        const thrown = page.dice(expression);
        diceResult.textContent = thrown === null ? "" : `${expression.replace(/\s/g, "")} = ${thrown}`;
        refuseNotation(thrown === null && typed ? tolem.diceRefusal(expression) : null);
    };
    notationForm.addEventListener("submit", (event) => {
        event.preventDefault();
        throwDice(notation.value, true);
    });
    section(
        "kostka",
        title("Form9"),
        text("Form1", "mnuKostka"),
        el(
            "div",
            { class: "actions" },
            button(text("Form9", "Command1"), () => throwDice(`k${data.dieButtons.Command1}`, false)),
            button(text("Form9", "Command2"), () => throwDice(`k${data.dieButtons.Command2}`, false)),
        ),
        notationForm,
        notationNote,
        el("p", { class: "result" }, diceResult),
    );
}

// Monster hit points from the vitality, by the window's number rules.
function monsterSection(tolem: Tolem, page: Page, section: Section): void {
    const vitality = el("input", { type: "text", inputmode: "decimal", autocomplete: "off" });
    vitality.placeholder = text("Form5", "Text1");
    const hitPoints = result("Form5", "životů");
    const monsterForm = el(
        "form",
        { class: "inline" },
        field("zivotaschopnost", caption("Form5", "Text1"), vitality),
        // Named apart from the main window's "Generuj", beginning as it shows.
        el("button", { type: "submit", "aria-label": `${text("Form5", "Command1")} životy nestvůry` }, text("Form5", "Command1")),
    );
    const [vitalityNote, refuseVitality] = refusal(vitality, "vitality-hint");
    monsterForm.addEventListener("submit", (event) => {
        event.preventDefault();
        const made = page.monsterHitPoints(vitality.value);
        hitPoints.textContent = made ?? "";
        refuseVitality(made === null ? tolem.vitalityRefusal(vitality.value) : null);
    });
    section("zivoty", title("Form5"), text("Form1", "mnuVZN"), monsterForm, vitalityNote, el("p", { class: "result" }, hitPoints));
}

// A short help, in the desktop's words where it has them.
function helpSection(section: Section): void {
    const names = (["Text1", "Combo1", "Combo2", "Combo3"] as const).map((control) => caption("Form1", control));
    section(
        "help",
        title("Form8"),
        text("Form1", "mnuHelp"),
        el(
            "ul",
            {},
            el("li", {}, `${names.join(", ")}: vyplňte jméno, zvolte rasu, povolání a úroveň.`),
            el(
                "li",
                {},
                `${text("Form1", "Command1")}: ${text("Form8", "Label2")}. Na ${data.subprofessionLevel}. úrovni si vyberete subpovolání.`,
            ),
            el("li", {}, `${text("Form7", "Command1")} ukáže osobní deník postavy, ${text("Form2", "mnuTisk")} ho vytiskne.`),
            el("li", {}, `${text("Form1", "mnuNastroje")}: ${text("Form8", "Label3")}`),
            el(
                "li",
                {},
                `${text("Form2", "mnuUlozitPostavu")} stáhne postavu jako soubor .${data.suffix}, který otevře i program na počítači; ` +
                    `${text("Form2", "mnuOtevritPostavu")} ho načte zpět, stejně jako soubor přetažený na stránku.`,
            ),
            el(
                "li",
                {},
                "Zadání i poslední postava zůstávají v tomto prohlížeči i po obnovení stránky. Tlačítko Zpět v telefonu " +
                    "zavře deník a vrátí vás k zadání; Ukázat postavu ji ukáže znovu.",
            ),
            el(
                "li",
                {},
                "Práce bez sítě a kopírování do schránky potřebují zabezpečenou adresu (https:// nebo tento počítač); " +
                    "jinde to stránka řekne a text postavy nabídne k označení.",
            ),
            el(
                "li",
                {},
                "S adresou končící ?semeno=N dává stránka tytéž postavy, hody i životy jako příkazy tolem generuj, " +
                    "tolem kostka a tolem zivoty s volbou --semeno N.",
            ),
        ),
        el("p", {}, text("Form8", "Label7")),
    );
}

// The desktop's "O Programu" window, in its words.
function aboutSection(section: Section): void {
    const about = (control: CaptionKeys["Form3"]): HTMLParagraphElement => el("p", {}, text("Form3", control));
    section(
        "o-programu",
        title("Form3"),
        text("Form1", "Command2"),
        el("p", { class: "about-name" }, text("Form3", "Label1")),
        about("Label2"),
        el("p", {}, `${text("Form3", "Label3")} ${text("Form3", "Label5")}`),
        about("Label6"),
        about("Label7"),
        about("Label8"),
    );
}

export function buildTools(tolem: Tolem, page: Page): void {
    const tools = byId<HTMLDivElement>("tools");
    const menu = byId<HTMLElement>("tools-menu");
    const links = el("ul");
    menu.setAttribute("aria-label", text("Form1", "mnuNastroje"));
    menu.append(links);
    const section: Section = (id, heading, menuEntry, ...content) => {
        links.append(el("li", {}, el("a", { href: `#${id}` }, menuEntry)));
        tools.append(
            el("section", { id, class: "tool", "aria-labelledby": `${id}-title` }, el("h2", { id: `${id}-title` }, heading), ...content),
        );
    };
    diceSection(tolem, page, section);
    monsterSection(tolem, page, section);
    section("tabulka", text("Form1", "mnuTabulka"), text("Form1", "mnuTabulka"), ...experienceTables(tolem));
    helpSection(section);
    aboutSection(section);
}
