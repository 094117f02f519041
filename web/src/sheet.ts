// The character's sheet: its values under the desktop's captions, and the
// desktop's page as it prints.
import data from "tolem-site-data";
import { caption } from "./captions";
import { el, field } from "./dom";

// The printed page: the desktop's sheet at full size, each caption and value
// where the desktop draws it, in its font, and the lines, all from the build's data.
function printedSheet(fields: readonly string[]): HTMLElement {
    const layout = data.sheetPage;
    const px = (n: number): string => `${n}px`;
    const page = el("div", { id: "sheet-page", "aria-hidden": "true" });
    const measure = document.createElement("canvas").getContext("2d");
    page.style.width = px(layout.size[0]);
    page.style.height = px(layout.size[1]);
    for (const placed of layout.texts) {
        const box = /^Text(\d+)$/.exec(placed.name);
        const shown = box ? (fields[Number(box[1]) - 1] ?? "") : (placed.text ?? "");
        let [x, y, width, height] = placed.rect;
        const font = `${placed.bold ? "bold " : ""}${placed.pixelSize}px "${placed.family}"`;
        let align = placed.align;
        if (box && align === "center" && measure) {
            // A centred box shifts its text by whole pixels, keeping room for the caret.
            measure.font = font;
            const used = Math.round(measure.measureText(shown).width) + 2;
            x -= Math.trunc((used - width) / 2);
            width = Math.max(width, used);
            align = "left";
        }
        const item = el("div", { class: `at ${align} v${placed.valign}` }, el("span", {}, shown));
        Object.assign(item.style, { left: px(x), top: px(y), width: px(width), height: px(height), font });
        page.append(item);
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
    return page;
}

// The 36 texts in field order: each read-only box named as on the desktop,
// in the desktop's screen order, then the printed page.
export function renderSheet(fields: readonly string[]): DocumentFragment {
    const boxes = Array.from({ length: fields.length }, (_, i) => i + 1).sort((a, b) => {
        const [ax, ay] = data.windows.Form2.controls[`Text${a}`].box ?? [0, 0];
        const [bx, by] = data.windows.Form2.controls[`Text${b}`].box ?? [0, 0];
        return ay - by || ax - bx;
    });
    const list = el("div", { class: "sheet-fields" });
    for (const n of boxes) {
        const value = el("input", { type: "text", readonly: "" });
        value.value = fields[n - 1];
        list.append(field(`pole${n}`, caption("Form2", `Text${n}`), value));
    }
    const sheet = document.createDocumentFragment();
    sheet.append(list, printedSheet(fields));
    return sheet;
}
