// The page: the main window's flow and the tools, with the desktop's captions.
import createTolem, { type Page, type RunInput, type Tolem } from "tolem-wasm";
import data from "tolem-site-data";

type Child = Node | string;

function el<K extends keyof HTMLElementTagNameMap>(
    tag: K,
    attributes: Record<string, string> = {},
    ...children: Child[]
): HTMLElementTagNameMap[K] {
    const element = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    element.append(...children);
    return element;
}

function byId<T extends HTMLElement>(id: string): T {
    return document.getElementById(id) as T;
}

// A control's caption on the desktop: its accessible name, else its text.
function caption(form: string, control: string): string {
    const row = data.windows[form].controls[control];
    return row.name ?? row.text;
}

function text(form: string, control: string): string {
    return data.windows[form].controls[control].text;
}

function title(form: string): string {
    return data.windows[form].title;
}

function button(label: string, onClick: () => void, attributes: Record<string, string> = {}): HTMLButtonElement {
    const b = el("button", { type: "button", ...attributes }, label);
    b.addEventListener("click", onClick);
    return b;
}

// A text box with a visible label; the label is its accessible name.
function field(id: string, label: string, control: HTMLInputElement | HTMLSelectElement): HTMLDivElement {
    control.id = id;
    return el("div", { class: "field" }, el("label", { for: id }, label), control);
}

function select(placeholder: string, names: readonly string[]): HTMLSelectElement {
    const list = el("select", { required: "" }, el("option", { value: "", disabled: "", selected: "" }, placeholder));
    for (const name of names) list.append(el("option", { value: name }, name));
    return list;
}

// Lone surrogates cannot be written as UTF-8: they become U+FFFD, as in any
// text the desktop reads.
function wellFormed(value: string): string {
    return value.toWellFormed();
}

// The printed page: the desktop's sheet at full size, each caption and value
// where the desktop draws it, in its font, and the lines, all from the build's data.
function printedSheet(fields: string[]): HTMLElement {
    const layout = data.sheetPage;
    const px = (n: number): string => `${n}px`;
    const page = el("div", { id: "sheet-page", "aria-hidden": "true" });
    const measure = document.createElement("canvas").getContext("2d")!;
    page.style.width = px(layout.size[0]);
    page.style.height = px(layout.size[1]);
    for (const placed of layout.texts) {
        const box = /^Text(\d+)$/.exec(placed.name);
        const shown = box ? fields[Number(box[1]) - 1] ?? "" : placed.text ?? "";
        let [x, y, width, height] = placed.rect;
        const font = `${placed.bold ? "bold " : ""}${placed.pixelSize}px "${placed.family}"`;
        let align = placed.align;
        if (box && align === "center") {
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
            left: px(Math.min(x1, x2)), top: px(Math.min(y1, y2)),
            width: px(Math.abs(x2 - x1) + 1), height: px(Math.abs(y2 - y1) + 1),
        });
        page.append(line);
    }
    return page;
}

function main(tolem: Tolem): void {
    const seedText = new URLSearchParams(location.search).get("semeno");
    const page: Page = new tolem.Page(seedText ?? "");
    const sixth = tolem.sixthLevel();

    document.title = title("Form1");
    byId("title").textContent = title("Form1");
    const notice = byId<HTMLParagraphElement>("notice");
    if (seedText !== null) {
        notice.textContent = page.seeded()
            ? `Semeno ${seedText}: postavy, hody i životy jdou jako z příkazu tolem se semenem ${seedText}.`
            : `Semeno „${seedText}“ není celé číslo od 0 do 18446744073709551615; hází se náhodně.`;
    }

    // The main window's four inputs and its "Generuj".
    const name = el("input", { type: "text", autocomplete: "off", spellcheck: "false" });
    name.value = text("Form1", "Text1");
    const race = select(text("Form1", "Combo1"), tolem.races());
    const profession = select(text("Form1", "Combo2"), tolem.professions());
    const level = select(text("Form1", "Combo3"), tolem.levels());
    const generate = el("button", { type: "submit", class: "primary" }, text("Form1", "Command1"));
    const form = byId<HTMLFormElement>("run");
    form.append(
        field("jmeno", caption("Form1", "Text1"), name),
        field("rasa", caption("Form1", "Combo1"), race),
        field("povolani", caption("Form1", "Combo2"), profession),
        field("uroven", caption("Form1", "Combo3"), level),
        generate,
    );
    form.setAttribute("aria-label", title("Form1"));

    const flow = byId<HTMLDivElement>("flow");
    function show(view: HTMLElement | null, focus?: HTMLElement): void {
        flow.replaceChildren(...(view ? [view] : []));
        focus?.focus();
        view?.scrollIntoView({ block: "nearest" });
    }

    function backToForm(): void {
        show(null);
        generate.focus();
    }

    // Keep and share: the desktop's file and its text sheet.
    function save(fields: string[], run: RunInput): void {
        const file = tolem.characterFile({ fields, run });
        const link = el("a", { download: tolem.suggestedFileName(fields[0]) });
        link.href = URL.createObjectURL(new Blob([file], { type: data.mimeType }));
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
        notice.textContent = `Postava je uložena do souboru ${link.download}.`;
    }

    function copyText(fields: string[], run: RunInput): void {
        const text = tolem.sheetText({ fields, run });
        navigator.clipboard.writeText(text).then(
            () => (notice.textContent = "Postava je ve schránce jako text."),
            () => (notice.textContent = "Text postavy nelze vložit do schránky."),
        );
    }

    function sheet(fields: string[], run: RunInput): HTMLElement {
        const file = tolem.characterLine({ fields, run });
        const boxes = Array.from({ length: fields.length }, (_, i) => i + 1).sort((a, b) => {
            const [ax, ay] = data.windows.Form2.controls[`Text${a}`].box!;
            const [bx, by] = data.windows.Form2.controls[`Text${b}`].box!;
            return ay - by || ax - bx;
        });
        const list = el("div", { class: "sheet-fields" });
        for (const n of boxes) {
            const value = el("input", { type: "text", readonly: "" });
            value.value = fields[n - 1];
            list.append(field(`pole${n}`, caption("Form2", `Text${n}`), value));
        }
        const heading = el("h2", { id: "sheet-title", tabindex: "-1" }, title("Form2"));
        const view = el(
            "section",
            { id: "sheet", class: "sheet", "aria-labelledby": "sheet-title" },
            heading,
            el(
                "div",
                { class: "actions" },
                button(text("Form2", "mnuTisk"), () => window.print()),
                button(text("Form2", "mnuZpet"), backToForm),
                button("Uložit postavu", () => save(fields, run)),
                button("Kopírovat jako text", () => copyText(fields, run)),
            ),
            list,
            printedSheet(fields),
        );
        // The character file's compact form, as the command line writes it.
        view.dataset.characterFile = file;
        return view;
    }

    function confirmation(fields: string[], run: RunInput): HTMLElement {
        const view = button(text("Form7", "Command1"), () => {
            const made = sheet(fields, run);
            show(made, made.querySelector("h2")!);
        });
        return el(
            "section",
            { class: "dialog", "aria-labelledby": "confirmation-text" },
            el("p", { id: "confirmation-text" }, text("Form7", "Label1")),
            el("div", { class: "actions" }, view, button(text("Form7", "Command2"), backToForm)),
        );
    }

    // Generuj: the whole character from the seeded or the crypto source.
    function make(who: string, input: RunInput, subprofession: number): void {
        const made = page.character(
            who,
            race.selectedIndex - 1,
            profession.selectedIndex - 1,
            level.selectedIndex - 1,
            subprofession,
        );
        if (made === null) return;
        const view = confirmation(made.fields, made.run);
        show(view, view.querySelector("button")!);
    }

    form.addEventListener("submit", (event) => {
        event.preventDefault();
        const missing = [race, profession, level].find((list) => list.value === "");
        if (missing) {
            notice.textContent = "Zvolte rasu, povolání i úroveň.";
            missing.focus();
            return;
        }
        notice.textContent = "";
        const input = { race: race.value, profession: profession.value, level: level.value };
        const who = wellFormed(name.value);
        const pair = tolem.subprofessions(input.profession);
        if (input.level !== sixth || !pair) {
            make(who, input, -1);
            return;
        }
        const choices = pair.map((choice, i) => button(choice, () => make(who, input, i)));
        show(
            el(
                "section",
                { class: "dialog", "aria-labelledby": "subprofession-title" },
                el("h2", { id: "subprofession-title" }, title("Form4")),
                el("div", { class: "actions" }, ...choices),
            ),
            choices[0],
        );
    });

    // Opening a file from the picker or a drop; a refused file leaves the
    // character on the page as it was.
    async function openFile(chosen: File): Promise<void> {
        // The module refuses a file over its size limit by the length alone.
        const read = tolem.readCharacter(new Uint8Array(await chosen.arrayBuffer()), chosen.name);
        if ("reason" in read) {
            notice.textContent = read.reason;
            return;
        }
        notice.textContent = "";
        const opened = sheet(read.character.fields, read.character.run);
        show(opened, opened.querySelector("h2")!);
    }
    const picker = el("input", { type: "file", accept: `.${data.suffix},${data.mimeType}`, hidden: "" });
    picker.addEventListener("change", () => {
        const chosen = picker.files?.[0];
        picker.value = "";
        if (chosen) void openFile(chosen);
    });
    const openButton = button("Otevřít postavu", () => picker.click());
    byId("keep").append(openButton, picker);
    document.addEventListener("dragover", (event) => {
        if (event.dataTransfer?.types.includes("Files")) event.preventDefault();
    });
    document.addEventListener("drop", (event) => {
        const dropped = event.dataTransfer?.files[0];
        if (!dropped) return;
        event.preventDefault();
        void openFile(dropped);
    });

    buildTools(tolem, page);
    document.body.dataset.ready = "";
    performance.mark("tolem-ready");
}

// The tools menu's windows as sections, each named like its menu entry.
function buildTools(tolem: Tolem, page: Page): void {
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

    // The experience table, one small table per profession.
    const headings = data.experienceHeadings;
    const tables = el("div", { class: "experience" });
    for (const row of tolem.experienceTable()) {
        const body = el("tbody");
        row.steps.forEach(([experience, price], i) =>
            body.append(el("tr", {}, el("th", { scope: "row" }, String(i + 1)), el("td", {}, String(experience)), el("td", {}, String(price)))),
        );
        tables.append(
            el(
                "table",
                {},
                el("caption", {}, row.profession),
                el(
                    "thead",
                    {},
                    el(
                        "tr",
                        {},
                        el("th", { scope: "col" }, headings.level),
                        el("th", { scope: "col" }, headings.experience),
                        el("th", { scope: "col" }, headings.price),
                    ),
                ),
                body,
            ),
        );
    }
    section("tabulka", text("Form1", "mnuTabulka"), text("Form1", "mnuTabulka"), tables);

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

if ("serviceWorker" in navigator) void navigator.serviceWorker.register("sw.js");

createTolem().then(main, (error: unknown) => {
    byId("notice").textContent = `Stránku nelze spustit: ${String(error)}`;
});
