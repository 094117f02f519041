// The experience table: one table per profession, one shown at a time, picked
// by name, so that it fits a phone at any text size; all of them print.
import data from "tolem-site-data";
import type { Tolem } from "tolem-wasm";
import { el, field, select } from "./dom";

export function experienceTables(tolem: Tolem): HTMLElement[] {
    const headings = data.experienceHeadings;
    const rows = tolem.experienceTable();
    const picker = select(
        "",
        rows.map((row) => row.profession),
    );
    picker.firstElementChild?.remove();
    picker.removeAttribute("required");
    const tables = rows.map((row, n) => {
        const body = el("tbody");
        for (const [i, [experience, price]] of row.steps.entries())
            body.append(
                el("tr", {}, el("th", { scope: "row" }, String(i + 1)), el("td", {}, String(experience)), el("td", {}, String(price))),
            );
        const head = el(
            "tr",
            {},
            el("th", { scope: "col" }, headings.level),
            el("th", { scope: "col" }, headings.experience),
            el("th", { scope: "col" }, headings.price),
        );
        const table = el("table", {}, el("caption", { id: `tabulka-${n}` }, row.profession), el("thead", {}, head), body);
        table.hidden = n !== 0;
        return table;
    });
    // A table wider than the page scrolls within its own box, named as the table shown.
    const box = el("div", { class: "experience", role: "group", tabindex: "0", "aria-labelledby": "tabulka-0" }, ...tables);
    picker.addEventListener("change", () => {
        for (const [n, table] of tables.entries()) table.hidden = n !== picker.selectedIndex;
        box.setAttribute("aria-labelledby", `tabulka-${picker.selectedIndex}`);
    });
    return [field("tabulka-povolani", "Povolání v tabulce", picker), box];
}
