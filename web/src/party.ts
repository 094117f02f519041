// The party: characters kept together in this browser with what happens to
// them in play (Životy now, a note), listed with what a game master looks up,
// each opened to its sheet, saved as one party file, printed one sheet a page
// or as a one-page summary; shared by the browser's tabs as members.
import data from "tolem-site-data";
import type { Character, Tolem } from "tolem-wasm";
import { fieldCaption } from "./captions";
import { button, type Child, el } from "./dom";
import { newId } from "./ids";
import { download, setAsideNote, setAsideOffer } from "./keep";
import { applied, inverse, type Member, member, type Operation, readMembers } from "./members";
import { noteArea, say, tell } from "./notes";
import { field } from "./record";
import { renderSheet } from "./sheet";
import { setAside, store, stored } from "./store";

const key = "tolem-druzina";
const nameKey = "tolem-druzina-nazev";

const caption = (name: FieldName): string => fieldCaption(data.fieldNames.indexOf(name) + 1);

type Column = (typeof data.partyColumns)[number];

// What a member's row shows; the other columns are its details, beside its note.
const rowColumns = data.partyColumns.filter((column) => column.inRow);
const details = data.partyColumns.filter((column) => !column.inRow);

const alignment = (column: Column): string => (column.words ? "text" : "number");

// A heading as the list shows it: short, with its full name for screen readers and on hover.
function heading(column: Column): HTMLTableCellElement {
    const cell = el("th", { scope: "col", class: alignment(column) });
    if (column.abbreviation) {
        cell.setAttribute("aria-label", column.name);
        cell.append(el("abbr", { title: column.name }, column.abbreviation));
    } else cell.append(column.name);
    return cell;
}

function headRow(): HTMLTableRowElement {
    return el("tr", {}, ...rowColumns.map(heading));
}

// Every sheet's printed page, one to a sheet of paper, then the page as it was.
function printPages(pages: HTMLElement): void {
    document.body.append(pages);
    document.body.classList.add("printing-party");
    const done = (): void => {
        pages.remove();
        document.body.classList.remove("printing-party");
    };
    window.addEventListener("afterprint", done, { once: true });
    window.print();
}

function printSheets(party: readonly Member[]): void {
    const pages = el("div", { id: "party-print", "aria-hidden": "true" });
    for (const { character } of party) {
        const page = renderSheet(character.fields).querySelector<HTMLElement>("#sheet-page");
        if (!page) continue;
        page.removeAttribute("id");
        page.classList.add("party-page");
        pages.append(page);
    }
    printPages(pages);
}

// The one-page summary the command line prints, its lines as they are, a page of paper each.
function printSummary(tolem: Tolem, name: string, party: readonly Member[]): void {
    const pages = el("div", { id: "party-print", "aria-hidden": "true" });
    for (const lines of tolem.partySummary({ name, members: [...party] })) {
        const [title = "", ...rest] = lines;
        pages.append(el("pre", { class: "summary-page" }, el("b", {}, title), ...rest.map((line) => `\n${line}`)));
    }
    printPages(pages);
}

// The party kept in this browser, which other tabs change too.
class KeptParty {
    members: Member[];

    constructor(
        private readonly tolem: Tolem,
        private readonly note: HTMLElement,
        changed: () => void,
    ) {
        this.members = this.recall();
        addEventListener("storage", (event) => {
            if (event.key !== key && event.key !== nameKey && event.key !== null) return;
            this.members = this.recall();
            changed();
        });
    }

    get name(): string {
        return stored(nameKey) ?? "";
    }

    set name(name: string) {
        store(nameKey, name);
    }

    // The kept text last read or written, and what it holds: a change reads
    // the kept list again only when another tab wrote it since.
    private text: string | null = null;

    // The kept party; one that cannot be read is set aside, and the note says so.
    private recall(): Member[] {
        const text = stored(key);
        if (text !== null && text === this.text) return this.members;
        this.text = text;
        const members = readMembers(text, this.tolem.fieldNames().length, (c) => this.tolem.maximumLife(c));
        if (members !== null) return members;
        setAside(key, text ?? "");
        const said = "Družinu uchovanou z minula nelze přečíst: je odložená stranou, nic se nepřepsalo.";
        tell(this.note, ...setAsideNote(said, text ?? "", "tolem-druzina.json"));
        return [];
    }

    // What `make` does to the latest kept list, as another tab may have
    // changed it; with nothing kept (storage off), this tab's list is all
    // there is. Null when `make` does nothing; kept: false when the browser
    // refuses to keep the result.
    apply(make: (latest: readonly Member[]) => Operation | null): { undo: Operation; kept: boolean } | null {
        const latest = stored(key) === null ? this.members : this.recall();
        const operation = make(latest);
        if (!operation) return null;
        const undo = inverse(latest, operation);
        this.members = applied(latest, operation);
        const text = JSON.stringify(this.members);
        const kept = store(key, text);
        this.text = kept ? text : null;
        return { undo, kept };
    }
}

// One member in the list: its row of values and its row of details and note,
// updated in place when only its play state changed.
interface MemberRows {
    body: HTMLTableSectionElement;
    shown: Member;
    show(member: Member): void;
}

interface MemberActions {
    open(): void;
    remove(): void;
    life(typed: string): void;
    note(text: string): void;
}

// A column's value as the sheet has it, with its bonus after a slash.
function valueCell(character: Character, column: Column): HTMLTableCellElement {
    const value = field(character, column.field);
    const shown = column.bonus ? `${value} / ${field(character, column.bonus)}` : value;
    return el("td", { class: alignment(column), "data-caption": column.abbreviation ?? column.name }, shown);
}

function memberRows(tolem: Tolem, shown: Member, actions: MemberActions): MemberRows {
    const { character } = shown;
    const name = field(character, "Jmeno");
    const most = tolem.maximumLife(character);
    const lifeBox = el("input", {
        type: "text",
        inputmode: "text",
        autocomplete: "off",
        class: "life-now",
        "aria-label": `${caption("Zivoty")} ${name}: číslo, +3 nebo −3`,
    });
    lifeBox.addEventListener("change", () => actions.life(lifeBox.value));
    const noteBox = el("textarea", { rows: "1", maxlength: String(tolem.longestNote()), "aria-label": `Poznámka k ${name}` });
    noteBox.addEventListener("input", () => actions.note(noteBox.value));
    const lifeCell = el(
        "td",
        { class: "number life", "data-caption": caption("Zivoty") },
        button("−", () => actions.life("-1"), { "aria-label": `Ubrat život: ${name}`, class: "step" }),
        lifeBox,
        button("+", () => actions.life("+1"), { "aria-label": `Přidat život: ${name}`, class: "step" }),
        el("span", { class: "most" }, `/ ${most}`),
    );
    const cells = rowColumns.map((column) => {
        if (column.field === "Jmeno") return el("th", { scope: "row", class: "text" }, el("bdi", {}, name));
        return column.field === "Zivoty" ? lifeCell : valueCell(character, column);
    });
    const facts = details.flatMap(({ field: key, name: term }) => {
        if (key !== "Subpovolani") return [[term, field(character, key)] as const];
        const sub = tolem.subprofession(character);
        return sub ? [[term, sub] as const] : [];
    });
    const body = el(
        "tbody",
        { class: "member" },
        el("tr", {}, ...cells),
        el(
            "tr",
            { class: "more" },
            el(
                "td",
                { colspan: String(rowColumns.length), class: "text" },
                el("dl", {}, ...facts.map(([term, value]) => el("div", {}, el("dt", {}, term), el("dd", {}, value)))),
                el("label", { class: "member-note" }, el("span", { "aria-hidden": "true" }, "Poznámka"), noteBox),
                el(
                    "div",
                    { class: "party-actions" },
                    button("Otevřít", actions.open, { "aria-label": `Otevřít ${name}` }),
                    button("Odebrat", actions.remove, { "aria-label": `Odebrat ${name}` }),
                ),
            ),
        ),
    );
    const rows: MemberRows = {
        body,
        shown,
        show(now: Member): void {
            rows.shown = now;
            const life = String(now.life);
            if (lifeBox.value !== life) lifeBox.value = life;
            if (noteBox.value !== now.note) noteBox.value = now.note;
        },
    };
    rows.show(shown);
    return rows;
}

// The same record and run, whichever tab's copy: what a member's rows show of it.
const sameValues = (a: Character, b: Character): boolean =>
    a === b ||
    (a.fields.every((value, i) => value === b.fields[i]) &&
        a.run.race === b.run.race &&
        a.run.profession === b.run.profession &&
        a.run.level === b.run.level);

const nameOf = (character: Character): HTMLElement => el("bdi", {}, field(character, "Jmeno"));

// What a question offers: a button's text and what it does.
type Answer = [string, () => void];

export interface Party {
    // Adds the character, or asks whether it updates the same one already there.
    add(character: Character): void;
    // The members of an opened party file: asks whether they replace the party or join it.
    open(members: Member[], name: string, fileName: string): void;
}

class PartySection implements Party {
    private readonly note = noteArea("party-note");
    private readonly question = el("div", { class: "question", role: "group", "aria-labelledby": "party-question" });
    private readonly list = el("div", { class: "party-list" });
    private readonly titled = el("h2", { id: "party-title", tabindex: "-1" }, "Družina");
    private readonly section: HTMLElement;
    private readonly party: KeptParty;
    private readonly shownRows = new Map<string, MemberRows>();
    private readonly mostOf = (character: Character): number => this.tolem.maximumLife(character);

    constructor(
        private readonly tolem: Tolem,
        place: HTMLElement,
        private readonly openSheet: (character: Character) => void,
    ) {
        this.party = new KeptParty(tolem, this.note, () => this.render());
        this.section = el(
            "section",
            { id: "druzina", class: "party", "aria-labelledby": "party-title" },
            this.titled,
            el(
                "div",
                { class: "actions" },
                button("Uložit družinu", () => this.save()),
                button("Tisk družiny", () => printSheets(this.party.members)),
                button("Tisk přehledu družiny", () => printSummary(tolem, this.party.name, this.party.members)),
            ),
            this.note,
            this.question,
            this.list,
        );
        place.after(this.section);
        this.render();
    }

    private save(): void {
        const name = `druzina.${data.suffix}`;
        download(this.tolem.partyFile({ name: this.party.name, members: this.party.members }), name);
        say(this.note, "Družina je uložena do souboru ", el("bdi", {}, name), ".");
    }

    // Applies a change and says what it did, offering to undo it; a change
    // that says nothing (a note typed) is only kept.
    private update(make: Operation | ((latest: readonly Member[]) => Operation | null), ...said: Child[]): void {
        const done = this.party.apply(typeof make === "function" ? make : () => make);
        if (!done) return;
        if (!done.kept) said.push(" Prohlížeč stránce nedovolí družinu uchovat: po obnovení stránky bude pryč.");
        this.render();
        if (said.length > 0)
            say(
                this.note,
                ...said,
                " ",
                button("Vrátit", () => this.update(done.undo, "Vráceno.")),
            );
    }

    // Asks in the party's own place, blocking nothing else; an answer clears the question.
    private ask(text: Child[], answers: Answer[], extra?: HTMLElement): void {
        const buttons = answers.map(([label, act]) =>
            button(label, () => {
                this.question.replaceChildren();
                act();
            }),
        );
        this.question.replaceChildren(
            el("p", { id: "party-question" }, ...text),
            ...(extra ? [extra] : []),
            el("div", { class: "actions" }, ...buttons),
        );
        this.section.hidden = false;
        buttons[0]?.focus();
        this.question.scrollIntoView({ block: "nearest" });
    }

    // Says so without scrolling: the game master's eyes are on the member.
    private changeLife(id: string, typed: string): void {
        let refused = false;
        let most = 0;
        this.update((latest) => {
            const now = latest.find((one) => one.id === id);
            if (!now) return null;
            most = this.mostOf(now.character);
            const life = this.tolem.changedLife(now.life, most, typed);
            if (life === null) refused = true;
            return life === null || life === now.life ? null : { change: { ...now, life } };
        });
        const now = this.party.members.find((one) => one.id === id);
        if (!now) return;
        this.shownRows.get(id)?.show(now);
        if (refused) say(this.note, "„", el("bdi", {}, typed), `“ nejsou ${caption("Zivoty")}: napište číslo, +3 nebo −3.`);
        else tell(this.note, nameOf(now.character), `: ${caption("Zivoty")} ${now.life} / ${most}.`);
    }

    private changeNote(id: string, text: string): void {
        this.update((latest) => {
            const now = latest.find((one) => one.id === id);
            return now ? { change: { ...now, note: text } } : null;
        });
    }

    // The rows of a member as shown, reused where only its play state changed.
    private rowsOf(one: Member): MemberRows {
        const known = this.shownRows.get(one.id);
        if (known && sameValues(known.shown.character, one.character)) {
            known.show(one);
            return known;
        }
        const rows = memberRows(this.tolem, one, {
            open: () => this.openSheet(rows.shown.character),
            remove: () => {
                this.update({ remove: one.id }, "Postava ", nameOf(one.character), " je z družiny odebrána.");
                this.titled.focus();
            },
            life: (typed) => this.changeLife(one.id, typed),
            note: (text) => this.changeNote(one.id, text),
        });
        this.shownRows.set(one.id, rows);
        return rows;
    }

    private render(): void {
        const { members } = this.party;
        // Shown without members too while its note offers a set-aside party, or it asks.
        const offersSetAside = [...this.note.querySelectorAll("button")].some((b) => b.textContent === setAsideOffer);
        this.section.hidden = members.length === 0 && !offersSetAside && this.question.childElementCount === 0;
        const bodies = members.map((one) => this.rowsOf(one));
        for (const id of [...this.shownRows.keys()]) if (!members.some((one) => one.id === id)) this.shownRows.delete(id);
        if (members.length === 0) {
            this.list.replaceChildren();
            return;
        }
        let table = this.list.querySelector("table");
        if (!table) {
            table = el("table", {}, el("caption", { class: "visually-hidden" }, "Postavy družiny"), el("thead", {}, headRow()));
            this.list.replaceChildren(table);
        }
        // Moved only when the order changed, so that a focused control keeps its focus.
        const now = [...table.tBodies];
        if (now.length === bodies.length && bodies.every((rows, i) => now[i] === rows.body)) return;
        for (const body of now) if (!bodies.some((rows) => rows.body === body)) body.remove();
        for (const rows of bodies) table.append(rows.body);
    }

    private addNew(character: Character, ...said: Child[]): void {
        this.update({ add: member(character, this.mostOf) }, ...said);
    }

    // Ids the party already has are made anew: ids are unique within a party.
    private adding(members: Member[]): Operation[] {
        const mine = this.party.members;
        return members.map((one) => ({ add: mine.some(({ id }) => id === one.id) ? { ...one, id: newId() } : one }));
    }

    // The members of a file join the party: new ones added, the same ones
    // updated (wounds and notes kept) or added again, as the game master says, once for all.
    private join(incoming: Member[], fileName: string): void {
        const same = incoming.filter((one) => this.party.members.some((m) => this.tolem.sameCharacter(m.character, one.character)));
        const fresh = incoming.filter((one) => !same.includes(one));
        const fromFile = (added: number, updated: number): Child[] => [
            "Ze souboru ",
            el("bdi", {}, fileName),
            `: přidáno ${added}, aktualizováno ${updated}.`,
        ];
        if (same.length === 0) {
            this.update({ all: this.adding(fresh) }, ...fromFile(fresh.length, 0));
            return;
        }
        const updating = (latest: readonly Member[]): Operation => ({
            all: [
                ...same.flatMap((one): Operation[] => {
                    const now = latest.find((m) => this.tolem.sameCharacter(m.character, one.character));
                    return now ? [{ change: this.tolem.updatedMember(now, one.character, true) }] : this.adding([one]);
                }),
                ...this.adding(fresh),
            ],
        });
        const listed = same.flatMap((one, i) => [...(i > 0 ? [", "] : []), nameOf(one.character)]);
        this.ask(
            ["Tyto postavy už v družině jsou: ", ...listed, ". Co s nimi?"],
            [
                ["Aktualizovat je", () => this.update(updating, ...fromFile(fresh.length, same.length))],
                ["Přidat jako nové", () => this.update({ all: this.adding([...fresh, ...same]) }, ...fromFile(incoming.length, 0))],
                ["Vynechat je", () => this.update({ all: this.adding(fresh) }, ...fromFile(fresh.length, 0))],
            ],
        );
    }

    add(character: Character): void {
        const same = this.party.members.find((one) => this.tolem.sameCharacter(one.character, character));
        if (!same) {
            this.addNew(character, "Postava ", nameOf(character), " je v družině.");
            return;
        }
        const keepPlay = el("input", { type: "checkbox", id: "party-keep-play", checked: "" });
        const updating = (latest: readonly Member[]): Operation => {
            const now = latest.find(({ id }) => id === same.id);
            return now ? { change: this.tolem.updatedMember(now, character, keepPlay.checked) } : { add: member(character, this.mostOf) };
        };
        this.ask(
            ["Postava ", nameOf(character), " už v družině je. Aktualizovat ji novými hodnotami?"],
            [
                ["Aktualizovat", () => this.update(updating, "Postava ", nameOf(character), " je aktualizována.")],
                ["Přidat jako novou", () => this.addNew(character, "Postava ", nameOf(character), " je v družině podruhé.")],
                ["Zrušit", () => say(this.note, "Družina zůstává, jak byla.")],
            ],
            el("div", { class: "check" }, keepPlay, el("label", { for: "party-keep-play" }, "Ponechat zranění a poznámku")),
        );
    }

    open(members: Member[], name: string, fileName: string): void {
        const incoming = members.map((one) => (one.id ? one : { ...one, id: newId() }));
        const replace = (): void => {
            this.party.name = name;
            this.update({ replace: incoming }, "Družina ze souboru ", el("bdi", {}, fileName), ` (${incoming.length}).`);
            this.titled.focus();
        };
        if (this.party.members.length === 0) {
            replace();
            return;
        }
        this.ask(
            ["Družina ze souboru ", el("bdi", {}, fileName), ` (${incoming.length}): nahradit jí současnou družinu, nebo ji k ní přidat?`],
            [
                ["Nahradit", replace],
                ["Přidat", () => this.join(incoming, fileName)],
                ["Zrušit", () => say(this.note, "Družina zůstává, jak byla.")],
            ],
        );
    }
}

export function partySection(tolem: Tolem, place: HTMLElement, open: (character: Character) => void): Party {
    return new PartySection(tolem, place, open);
}
