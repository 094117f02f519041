// The party: characters kept together in this browser, listed with what a
// game master looks up, each opened to its sheet, saved as one party file and
// printed one sheet a page.
import data from "tolem-site-data";
import type { Character, Tolem } from "tolem-wasm";
import { fieldCaption } from "./captions";
import { button, el } from "./dom";
import { download } from "./keep";
import { noteArea, say } from "./notes";
import { field } from "./record";
import { renderSheet } from "./sheet";
import { isCharacter, readStored, writeStored } from "./store";

const key = "tolem-druzina";

// The fields a party's list shows, by the character file's keys.
const columns: FieldName[] = [
    "Jmeno",
    "Rasa",
    "Povolani",
    "Uroven",
    "Zivoty",
    "OC",
    "Sila",
    "Obratnost",
    "Odolnost",
    "Inteligence",
    "Charisma",
];

function recallParty(fieldCount: number): Character[] {
    const kept = readStored(key);
    return Array.isArray(kept) ? kept.filter((one): one is Character => isCharacter(one, fieldCount)) : [];
}

function headRow(): HTMLTableRowElement {
    return el(
        "tr",
        {},
        ...columns.map((name) => el("th", { scope: "col" }, fieldCaption(data.fieldNames.indexOf(name) + 1))),
        el("td", {}),
    );
}

// Every sheet's printed page, one to a sheet of paper, then the page as it was.
function printParty(party: readonly Character[]): void {
    const pages = el("div", { id: "party-print", "aria-hidden": "true" });
    for (const character of party) {
        const page = renderSheet(character.fields).querySelector<HTMLElement>("#sheet-page");
        if (!page) continue;
        page.removeAttribute("id");
        page.classList.add("party-page");
        pages.append(page);
    }
    document.body.append(pages);
    document.body.classList.add("printing-party");
    const done = (): void => {
        pages.remove();
        document.body.classList.remove("printing-party");
    };
    window.addEventListener("afterprint", done, { once: true });
    window.print();
}

// One member's row: what the list shows of it, then opening and removing it.
function memberRow(character: Character, open: () => void, remove: () => void): HTMLTableRowElement {
    const name = field(character, "Jmeno");
    const cells = columns.map((column, i) =>
        i === 0 ? el("th", { scope: "row" }, el("bdi", {}, name)) : el("td", {}, field(character, column)),
    );
    return el(
        "tr",
        {},
        ...cells,
        el(
            "td",
            { class: "party-actions" },
            button("Otevřít", open, { "aria-label": `Otevřít ${name}` }),
            button("Odebrat", remove, { "aria-label": `Odebrat ${name}` }),
        ),
    );
}

function saveParty(tolem: Tolem, party: readonly Character[], note: HTMLElement): void {
    const name = `druzina.${data.suffix}`;
    download(tolem.partyFile([...party]), name);
    say(note, "Družina je uložena do souboru ", el("bdi", {}, name), ".");
}

export interface Party {
    add(character: Character): void;
    // Replaces the party with the characters of an opened party file, with a way back.
    replace(characters: Character[], fileName: string): void;
}

export function partySection(tolem: Tolem, place: HTMLElement, open: (character: Character) => void): Party {
    let party = recallParty(tolem.fieldNames().length);
    const note = noteArea("party-note");
    const list = el("div", { class: "party-list" });
    const heading = el("h2", { id: "party-title", tabindex: "-1" }, "Družina");
    const saveButton = button("Uložit družinu", () => saveParty(tolem, party, note));
    const printButton = button("Tisk družiny", () => printParty(party));
    const section = el(
        "section",
        { id: "druzina", class: "party", "aria-labelledby": "party-title" },
        heading,
        el("div", { class: "actions" }, saveButton, printButton),
        note,
        list,
    );
    place.append(section);

    function update(changed: Character[], ...said: (Node | string)[]): void {
        const previous = party;
        party = changed;
        if (!writeStored(key, party)) said.push(" Prohlížeč stránce nedovolí družinu uchovat: po obnovení stránky bude pryč.");
        render();
        if (said.length > 0)
            say(
                note,
                ...said,
                " ",
                button("Vrátit", () => update(previous, "Vráceno.")),
            );
    }

    function render(): void {
        section.hidden = party.length === 0;
        if (section.hidden) return void list.replaceChildren();
        const rows = party.map((character, index) =>
            memberRow(
                character,
                () => open(character),
                () => {
                    update(
                        party.filter((_, i) => i !== index),
                        "Postava ",
                        el("bdi", {}, field(character, "Jmeno")),
                        " je z družiny odebrána.",
                    );
                    heading.focus();
                },
            ),
        );
        list.replaceChildren(
            el(
                "table",
                {},
                el("caption", { class: "visually-hidden" }, "Postavy družiny"),
                el("thead", {}, headRow()),
                el("tbody", {}, ...rows),
            ),
        );
    }

    render();
    return {
        add: (character) => update([...party, character], "Postava ", el("bdi", {}, field(character, "Jmeno")), " je v družině."),
        replace(characters: Character[], fileName: string): void {
            update(characters, "Družina ze souboru ", el("bdi", {}, fileName), ` (${characters.length}).`);
            heading.focus();
        },
    };
}
