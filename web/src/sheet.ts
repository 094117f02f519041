// The character's sheet: its values under the desktop's captions, and the
// desktop's page as it prints.
import data from "tolem-site-data";
import { fieldCaption } from "./captions";
import { el } from "./dom";
import { fitInBox } from "./fit";

type Placed = (typeof data.sheetPage.texts)[number];

const px = (n: number): string => `${n}px`;

// One caption or value where the desktop draws it, in its font. A value
// wider than its box wraps and shrinks inside it; a centred box shifts its
// text by whole pixels, keeping room for the caret.
function placedText(placed: Placed, shown: string, isValue: boolean, measure: CanvasRenderingContext2D | null): HTMLElement {
    let [x, y, width, height] = placed.rect;
    const fontAt = (size: number): string => `${placed.bold ? "bold " : ""}${size}px "${placed.family}"`;
    let font = fontAt(placed.pixelSize);
    let align = placed.align;
    const box = { size: placed.pixelSize, smallest: data.sheetPage.smallestPixelSize, width, height };
    const fitted = isValue && measure ? fitInBox(measure, shown, fontAt, box) : null;
    if (fitted) font = fontAt(fitted.size);
    else if (isValue && align === "center" && measure) {
        measure.font = font;
        const used = Math.round(measure.measureText(shown).width) + 2;
        x -= Math.trunc((used - width) / 2);
        width = Math.max(width, used);
        align = "left";
    }
    const item = fitted
        ? el("div", { class: `at wrap ${align} v${placed.valign}` }, el("span", {}, fitted.lines.join("\n")))
        : el("div", { class: `at ${align} v${placed.valign}` }, el("span", {}, shown));
    Object.assign(item.style, { left: px(x), top: px(y), width: px(width), height: px(height), font });
    return item;
}

// The printed page: the desktop's sheet at full size, each caption and value
// where the desktop draws it, in its font, and the lines, all from the build's data.
function fillPrintedSheet(page: HTMLElement, fields: readonly string[]): void {
    const layout = data.sheetPage;
    const measure = document.createElement("canvas").getContext("2d");
    page.style.width = px(layout.size[0]);
    page.style.height = px(layout.size[1]);
    for (const placed of layout.texts) {
        const box = /^Text(\d+)$/.exec(placed.name);
        const shown = box ? (fields[Number(box[1]) - 1] ?? "") : (placed.text ?? "");
        page.append(placedText(placed, shown, box !== null, measure));
    }
    for (const [x1, y1, x2, y2] of layout.lines) {
        const line = el("div", { class: "line" });
        Object.assign(line.style, {
            left: px(Math.min(x1, x2)),
            top: px(Math.min(y1, y2)),
            width: px(Math.abs(x2 - x1) + 1),
            height: px(Math.abs(y2 - y1) + 1),
        });
        page.append(line);
    }
}

// Each value's box and its field number, filled for each character shown.
type Values = [HTMLElement, number][];

// One value as the desktop's read-only box: its accessible name, its text
// wrapping instead of being cut. Read, not a Tab stop: Tab goes from control
// to control, and a screen reader reads the values in turn.
function value(values: Values, n: number, kind: "value" | "bonus"): HTMLElement {
    const box = el("span", { class: kind, role: "textbox", "aria-readonly": "true", "aria-label": fieldCaption(n) });
    values.push([box, n]);
    return box;
}

// The values grouped as the text sheet groups them, each caption beside its
// value, its unit and its bonus; a line without a value heads the lines under it.
function groups(values: Values): HTMLElement {
    const list = el("div", { class: "sheet-groups" });
    let group: HTMLElement | null = null;
    for (const line of data.sheetText) {
        if (line.group || !group) {
            group = el("div", { class: "group" });
            list.append(group);
        }
        const row = el("div", { class: `row depth${line.depth}${line.field || line.bonus ? "" : " heading"}` });
        row.append(el("span", { class: "caption" }, line.caption));
        if (line.field) {
            const shown = el("span", { class: "shown" }, value(values, line.field, "value"));
            if (line.unit) shown.append(" ", el("span", { class: "unit" }, line.unit));
            row.append(shown);
        }
        if (line.bonus) row.append(value(values, line.bonus, "bonus"));
        group.append(row);
    }
    return list;
}

// A table's box is a Tab stop only while it scrolls, so that the keyboard can scroll it.
const scrolling =
    typeof ResizeObserver === "function"
        ? new ResizeObserver((entries) => {
              for (const { target } of entries) {
                  if (target.scrollWidth > target.clientWidth) target.setAttribute("tabindex", "0");
                  else target.removeAttribute("tabindex");
              }
          })
        : null;

// The sheet's empty tables for the weapons, to be filled in by hand; each
// scrolls within its own box where the page is too narrow for it.
function tables(): HTMLElement {
    const all = el("div", { class: "sheet-tables" });
    for (const table of data.sheetTables) {
        const body = el("tbody");
        for (let i = 0; i < table.rows; ++i) body.append(el("tr", {}, ...table.headings.map(() => el("td"))));
        const box = el(
            "div",
            { class: "table-box", role: "region", "aria-label": table.headings[0] ?? "" },
            el("table", {}, el("thead", {}, el("tr", {}, ...table.headings.map((heading) => el("th", { scope: "col" }, heading)))), body),
        );
        if (scrolling) scrolling.observe(box);
        else box.tabIndex = 0;
        all.append(box);
    }
    return all;
}

// From the sheet's buttons straight on to the party and the tools.
function skipOn(): HTMLElement {
    return el(
        "div",
        { class: "skip-on" },
        el("a", { class: "skip skip-party", href: "#druzina" }, "Přeskočit na družinu"),
        el("a", { class: "skip", href: "#tools" }, "Přeskočit na nástroje"),
    );
}

// The sheet built once; each character shown only changes its texts, which
// costs a tap far less than building and laying out a new sheet.
export interface SheetBody {
    readonly nodes: readonly Node[];
    show(fields: readonly string[]): void;
}

export function sheetBody(): SheetBody {
    const values: Values = [];
    // The printed page is not seen on screen: it is made once the sheet is
    // painted, or at once when printing starts, so that a tap shows the sheet sooner.
    const page = el("div", { id: "sheet-page", "aria-hidden": "true" });
    let shown: readonly string[] = [];
    const fill = (): void => {
        if (page.hasChildNodes()) return;
        fillPrintedSheet(page, shown);
        removeEventListener("beforeprint", fill);
    };
    return {
        nodes: [skipOn(), groups(values), tables(), page],
        show(fields) {
            shown = fields;
            for (const [box, n] of values) box.textContent = fields[n - 1] ?? "";
            page.replaceChildren();
            addEventListener("beforeprint", fill);
            requestAnimationFrame(() => setTimeout(fill));
        },
    };
}

export function renderSheet(fields: readonly string[]): DocumentFragment {
    const body = sheetBody();
    body.show(fields);
    const sheet = document.createDocumentFragment();
    sheet.append(...body.nodes);
    return sheet;
}
