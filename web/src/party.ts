// The party: characters kept together in this browser, listed with what a
// game master looks up, each opened to its sheet, saved as one party file and
// printed one sheet a page. Tabs share it by operations on members with ids
// (added, removed, replaced), each applied to the latest kept list, so that
// what one tab did is never written over by another.
import data from "tolem-site-data";
import type { Character, Tolem } from "tolem-wasm";
import { caption } from "./captions";
import { button, el } from "./dom";
import { newId } from "./ids";
import { setAsideNote } from "./keep";
import { noteArea, say, tell } from "./notes";
import { renderSheet } from "./sheet";
import { isCharacter, setAside, store, stored } from "./store";

const key = "tolem-druzina";

// The fields a party's list shows, by the character file's keys.
const columns = ["Jmeno", "Rasa", "Povolani", "Uroven", "Zivoty", "OC", "Sila", "Obratnost", "Odolnost", "Inteligence", "Charisma"];

export interface Member {
    id: string;
    character: Character;
}

type Operation = { add: Member; at?: number } | { remove: string } | { replace: Member[] };

// The kept list, or null when it cannot be read; a list of bare characters,
// as kept before members had ids, gets ids.
function readParty(text: string | null, fieldCount: number): Member[] | null {
    if (text === null) return [];
    let kept: unknown;
    try {
        kept = JSON.parse(text);
    } catch {
        return null;
    }
    if (!Array.isArray(kept)) return null;
    const members: Member[] = [];
    for (const one of kept) {
        const member = one as Partial<Member>;
        if (typeof member?.id === "string" && isCharacter(member.character, fieldCount))
            members.push({ id: member.id, character: member.character });
        else if (isCharacter(one, fieldCount)) members.push({ id: newId(), character: one });
        else return null;
    }
    return members;
}

function applied(party: readonly Member[], operation: Operation): Member[] {
    if ("replace" in operation) return operation.replace;
    if ("remove" in operation) return party.filter((member) => member.id !== operation.remove);
    if (party.some((member) => member.id === operation.add.id)) return [...party];
    const at = Math.min(operation.at ?? party.length, party.length);
    return [...party.slice(0, at), operation.add, ...party.slice(at)];
}

// What undoes `operation` done on `party`.
function inverse(party: readonly Member[], operation: Operation): Operation {
    if ("add" in operation) return { remove: operation.add.id };
    if ("replace" in operation) return { replace: [...party] };
    const at = party.findIndex((member) => member.id === operation.remove);
    return at < 0 ? { replace: [...party] } : { add: party[at], at };
}

export interface Party {
    add(character: Character): void;
    // Replaces the party with the characters of an opened party file, with a way back.
    replace(characters: Character[], fileName: string): void;
}

export function partySection(tolem: Tolem, place: HTMLElement, open: (character: Character) => void): Party {
    const fieldCount = tolem.fieldNames().length;
    const note = noteArea("party-note");
    let party = recallParty();
    const list = el("div", { class: "party-list" });
    const heading = el("h2", { id: "party-title", tabindex: "-1" }, "Družina");
    const saveButton = button("Uložit družinu", save);
    const printButton = button("Tisk družiny", print);
    const section = el(
        "section",
        { id: "druzina", class: "party", "aria-labelledby": "party-title" },
        heading,
        el("div", { class: "actions" }, saveButton, printButton),
        note,
        list,
    );
    place.append(section);

    const fieldOf = (name: string): number => data.fieldNames.indexOf(name);

    // The kept party; one that cannot be read is set aside, with a note.
    function recallParty(): Member[] {
        const text = stored(key);
        const members = readParty(text, fieldCount);
        if (members !== null) return members;
        setAside(key, text ?? "");
        tell(
            note,
            ...setAsideNote(
                "Družinu uchovanou z minula nelze přečíst: je odložená stranou, nic se nepřepsalo.",
                text ?? "",
                "tolem-druzina.json",
            ),
        );
        return [];
    }

    // Applied to the latest kept list, as another tab may have changed it.
    function update(operation: Operation, ...said: (Node | string)[]): void {
        // Nothing kept: storage is off, and this tab's list is all there is.
        const latest = stored(key) === null ? party : recallParty();
        const undo = inverse(latest, operation);
        party = applied(latest, operation);
        if (!store(key, JSON.stringify(party))) said.push(" Prohlížeč stránce nedovolí družinu uchovat: po obnovení stránky bude pryč.");
        render();
        if (said.length > 0)
            say(
                note,
                ...said,
                " ",
                button("Vrátit", () => {
                    update(undo, "Vráceno.");
                }),
            );
    }

    // Another tab changed the party.
    addEventListener("storage", (event) => {
        if (event.key !== key && event.key !== null) return;
        party = recallParty();
        render();
    });

    function render(): void {
        section.hidden = party.length === 0;
        if (party.length === 0) {
            list.replaceChildren();
            return;
        }
        const head = el(
            "tr",
            {},
            ...columns.map((name) => el("th", { scope: "col" }, caption("Form2", `Text${fieldOf(name) + 1}`))),
            el("td", {}),
        );
        const rows = party.map(({ id, character }) => {
            const name = character.fields[fieldOf("Jmeno")] ?? "";
            const cells = columns.map((column, i) =>
                i === 0 ? el("th", { scope: "row" }, el("bdi", {}, name)) : el("td", {}, character.fields[fieldOf(column)] ?? ""),
            );
            return el(
                "tr",
                {},
                ...cells,
                el(
                    "td",
                    { class: "party-actions" },
                    button("Otevřít", () => open(character), { "aria-label": `Otevřít ${name}` }),
                    button(
                        "Odebrat",
                        () => {
                            update({ remove: id }, "Postava ", el("bdi", {}, name), " je z družiny odebrána.");
                            heading.focus();
                        },
                        { "aria-label": `Odebrat ${name}` },
                    ),
                ),
            );
        });
        list.replaceChildren(
            el(
                "table",
                {},
                el("caption", { class: "visually-hidden" }, "Postavy družiny"),
                el("thead", {}, head),
                el("tbody", {}, ...rows),
            ),
        );
    }

    function save(): void {
        const link = el("a", { download: `druzina.${data.suffix}` });
        link.href = URL.createObjectURL(new Blob([tolem.partyFile(party.map((member) => member.character))], { type: data.mimeType }));
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
        say(note, "Družina je uložena do souboru ", el("bdi", {}, link.download), ".");
    }

    // Every sheet's printed page, one to a sheet of paper, then the page as it was.
    function print(): void {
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

    render();
    return {
        add(character: Character): void {
            update(
                { add: { id: newId(), character } },
                "Postava ",
                el("bdi", {}, character.fields[fieldOf("Jmeno")] ?? ""),
                " je v družině.",
            );
        },
        replace(characters: Character[], fileName: string): void {
            update(
                { replace: characters.map((character) => ({ id: newId(), character })) },
                "Družina ze souboru ",
                el("bdi", {}, fileName),
                ` (${characters.length}).`,
            );
            heading.focus();
        },
    };
}
