// The tools menu's windows as sections, each named like its menu entry: the
// dice, monster hit points, the experience table and the help.
import type { Page, Tolem } from "tolem-wasm";
import { caption, text, title } from "./captions";
import { button, byId, type Child, el, field } from "./dom";
import { experienceTables } from "./experience";

export function buildTools(tolem: Tolem, page: Page): void {
    const tools = byId<HTMLDivElement>("tools");
    const menu = byId<HTMLElement>("tools-menu");
    const links = el("ul");
    menu.setAttribute("aria-label", text("Form1", "mnuNastroje"));
    menu.append(links);

    function section(id: string, heading: string, menuEntry: string, ...content: Child[]): void {
        links.append(el("li", {}, el("a", { href: `#${id}` }, menuEntry)));
        tools.append(
            el("section", { id, class: "tool", "aria-labelledby": `${id}-title` }, el("h2", { id: `${id}-title` }, heading), ...content),
        );
    }

    function result(form: string): HTMLOutputElement {
        return el("output", { "aria-label": caption(form, "Label1"), "aria-live": "polite" });
    }

    // Dice: the window's two throws, and the command line's notation.
    const diceResult = result("Form9");
    const diceHint = el("p", { id: "dice-hint", class: "hint" });
    const throwDice = (expression: string): void => {
        const thrown = page.dice(expression);
        diceResult.textContent = thrown ?? "";
        diceHint.textContent = thrown === null ? `„${expression}“ není hod kostkou. ${tolem.diceNotationHint()}` : "";
    };
    const notation = el("input", { type: "text", autocomplete: "off", spellcheck: "false", "aria-describedby": "dice-hint" });
    notation.value = "3k6+1";
    const notationForm = el(
        "form",
        { class: "inline" },
        field("kostka-zapis", "Hod podle zápisu", notation),
        el("button", { type: "submit" }, "Hoď"),
    );
    notationForm.addEventListener("submit", (event) => {
        event.preventDefault();
        throwDice(notation.value);
    });
    section(
        "kostka",
        title("Form9"),
        text("Form1", "mnuKostka"),
        el(
            "div",
            { class: "actions" },
            button(text("Form9", "Command1"), () => throwDice("6")),
            button(text("Form9", "Command2"), () => throwDice("10")),
        ),
        notationForm,
        el("p", { class: "result" }, diceResult),
        diceHint,
    );

    // Monster hit points from the vitality, by the window's number rules.
    const vitality = el("input", { type: "text", inputmode: "decimal", autocomplete: "off" });
    vitality.placeholder = text("Form5", "Text1");
    const hitPoints = result("Form5");
    const monsterForm = el(
        "form",
        { class: "inline" },
        field("zivotaschopnost", caption("Form5", "Text1"), vitality),
        el("button", { type: "submit" }, text("Form5", "Command1")),
    );
    monsterForm.addEventListener("submit", (event) => {
        event.preventDefault();
        hitPoints.textContent = page.monsterHitPoints(vitality.value) ?? "";
    });
    section("zivoty", title("Form5"), text("Form1", "mnuVZN"), monsterForm, el("p", { class: "result" }, hitPoints));

    section("tabulka", text("Form1", "mnuTabulka"), text("Form1", "mnuTabulka"), ...experienceTables(tolem));

    // A short help, in the desktop's words where it has them.
    const names = ["Text1", "Combo1", "Combo2", "Combo3"].map((control) => caption("Form1", control));
    section(
        "help",
        title("Form8"),
        text("Form1", "mnuHelp"),
        el(
            "ul",
            {},
            el("li", {}, `${names.join(", ")}: vyplňte jméno, zvolte rasu, povolání a úroveň.`),
            el("li", {}, `${text("Form1", "Command1")}: ${text("Form8", "Label2")}. Na 6. úrovni si vyberete subpovolání.`),
            el("li", {}, `${text("Form7", "Command1")} ukáže osobní deník postavy, ${text("Form2", "mnuTisk")} ho vytiskne.`),
            el("li", {}, `${text("Form1", "mnuNastroje")}: ${text("Form8", "Label3")}`),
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
