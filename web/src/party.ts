// The party: characters kept together in this browser, listed with what a
// game master looks up, each opened to its sheet, saved as one party file and
// printed one sheet a page; shared by the browser's tabs as members.
import data from "tolem-site-data";
import type { Character, Tolem } from "tolem-wasm";
import { fieldCaption } from "./captions";
import { button, el } from "./dom";
import { download, setAsideNote, setAsideOffer } from "./keep";
import { applied, inverse, type Member, member, type Operation, readMembers } from "./members";
import { noteArea, say, tell } from "./notes";
import { field } from "./record";
import { renderSheet } from "./sheet";
import { setAside, store, stored } from "./store";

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

// The kept party; one that cannot be read is set aside, and `note` says so.
function recallParty(fieldCount: number, note: HTMLElement): Member[] {
    const text = stored(key);
    const members = readMembers(text, fieldCount);
    if (members !== null) return members;
    setAside(key, text ?? "");
    const said = "Družinu uchovanou z minula nelze přečíst: je odložená stranou, nic se nepřepsalo.";
    tell(note, ...setAsideNote(said, text ?? "", "tolem-druzina.json"));
    return [];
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
function printParty(party: readonly Member[]): void {
    const pages = el("div", { id: "party-print", "aria-hidden": "true" });
    for (const { character } of party) {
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

function saveParty(tolem: Tolem, party: readonly Member[], note: HTMLElement): void {
    const name = `druzina.${data.suffix}`;
    download(tolem.partyFile(party.map(({ character }) => character)), name);
    say(note, "Družina je uložena do souboru ", el("bdi", {}, name), ".");
}

// The party kept in this browser, which other tabs change too.
class KeptParty {
    members: Member[];

    constructor(
        private readonly fieldCount: number,
        private readonly note: HTMLElement,
        changed: () => void,
    ) {
        this.members = recallParty(fieldCount, note);
        addEventListener("storage", (event) => {
            if (event.key !== key && event.key !== null) return;
            this.members = recallParty(fieldCount, note);
            changed();
        });
    }

    // Applied to the latest kept list, as another tab may have changed it;
    // with nothing kept (storage off), this tab's list is all there is.
    // False when the browser refuses to keep the result.
    apply(operation: Operation): { undo: Operation; kept: boolean } {
        const latest = stored(key) === null ? this.members : recallParty(this.fieldCount, this.note);
        const undo = inverse(latest, operation);
        this.members = applied(latest, operation);
        return { undo, kept: store(key, JSON.stringify(this.members)) };
    }
}

export interface Party {
    add(character: Character): void;
    // Replaces the party with the characters of an opened party file, with a way back.
    replace(characters: Character[], fileName: string): void;
}

export function partySection(tolem: Tolem, place: HTMLElement, open: (character: Character) => void): Party {
    const note = noteArea("party-note");
    const party = new KeptParty(tolem.fieldNames().length, note, () => render());
    const list = el("div", { class: "party-list" });
    const heading = el("h2", { id: "party-title", tabindex: "-1" }, "Družina");
    const saveButton = button("Uložit družinu", () => saveParty(tolem, party.members, note));
    const printButton = button("Tisk družiny", () => printParty(party.members));
    const section = el(
        "section",
        { id: "druzina", class: "party", "aria-labelledby": "party-title" },
        heading,
        el("div", { class: "actions" }, saveButton, printButton),
        note,
        list,
    );
    place.append(section);

    function update(operation: Operation, ...said: (Node | string)[]): void {
        const { undo, kept } = party.apply(operation);
        if (!kept) said.push(" Prohlížeč stránce nedovolí družinu uchovat: po obnovení stránky bude pryč.");
        render();
        say(
            note,
            ...said,
            " ",
            button("Vrátit", () => update(undo, "Vráceno.")),
        );
    }

    function render(): void {
        // Shown without members too while its note offers a set-aside party.
        const offersSetAside = [...note.querySelectorAll("button")].some((b) => b.textContent === setAsideOffer);
        section.hidden = party.members.length === 0 && !offersSetAside;
        if (party.members.length === 0) return void list.replaceChildren();
        const rows = party.members.map(({ id, character }) =>
            memberRow(
                character,
                () => open(character),
                () => {
                    update({ remove: id }, "Postava ", el("bdi", {}, field(character, "Jmeno")), " je z družiny odebrána.");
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
        add: (character) => update({ add: member(character) }, "Postava ", el("bdi", {}, field(character, "Jmeno")), " je v družině."),
        replace(characters: Character[], fileName: string): void {
            update({ replace: characters.map(member) }, "Družina ze souboru ", el("bdi", {}, fileName), ` (${characters.length}).`);
            heading.focus();
        },
    };
}
