// The two inputs made at build time: the desktop's captions and the character
// file's shape (tolem_site_data), and the rules compiled to WebAssembly.
// CaptionKeys and FieldName are made from the site data (web/build.mjs); the
// module's functions are checked against its bindings there too.

declare module "tolem-site-data" {
    interface Caption {
        text: string;
        name?: string; // the accessible name, where it differs from the text
        box?: [number, number, number, number]; // x, y, width, height in pixels
    }
    interface WindowCaptions<Form extends keyof CaptionKeys> {
        title: string;
        controls: Record<CaptionKeys[Form], Caption>;
    }
    const data: {
        windows: { [Form in keyof CaptionKeys]: WindowCaptions<Form> };
        fieldNames: FieldName[]; // the character file's key of each field, field 1 first
        // What a party list shows of a member, in its order: the field, the
        // column's full name and a shorter heading, the field shown after a
        // slash, words or a number, and whether a member's row holds it (the
        // rest go among its details).
        partyColumns: {
            field: FieldName;
            name: string;
            abbreviation?: string;
            bonus?: FieldName;
            words: boolean;
            inRow: boolean;
        }[];
        experienceHeadings: { level: string; experience: string; price: string };
        mimeType: string;
        seedRange: string; // "od 0 do …", as the command line says it
        subprofessionLevel: number; // where a character chooses its sub-profession
        // The sides of the one die each of the dice window's buttons throws.
        dieButtons: Record<"Command1" | "Command2", number>;
        // The link window's title and its button's caption.
        linkWindow: { title: string; copy: string };
        // The sheet's page in pixels of a 96 dpi screen: each caption and
        // value's text rectangle and font, and the lines end to end.
        sheetPage: {
            size: [number, number];
            texts: {
                name: string;
                text?: string;
                rect: [number, number, number, number];
                align: "left" | "center" | "right";
                valign: "top" | "center" | "bottom";
                family: string;
                pixelSize: number;
                bold: boolean;
            }[];
            lines: [number, number, number, number][];
            // The smallest size a value too wide for its box prints at, in pixels.
            smallestPixelSize: number;
        };
        // The text sheet's lines in order: a caption, indented by depth,
        // with its value's and bonus's field numbers and its unit; group
        // opens a group of lines.
        sheetText: { caption: string; depth: number; field?: number; bonus?: number; unit?: string; group?: boolean }[];
        // The sheet's empty tables: their column headings and rows.
        sheetTables: { headings: string[]; rows: number }[];
        suffix: string;
        // A table's API as its server names it: where characters go, the
        // header with the token, the fragment's kind and the outcomes' names.
        table: {
            apiPath: string;
            tokenHeader: string;
            fragmentPrefix: string;
            outcomes: { waiting: string; accepted: string; refused: string; dropped: string };
        };
    };
    export default data;
}

declare module "tolem-wasm" {
    export interface RunInput {
        race: string;
        profession: string;
        level: string;
    }
    // The record's texts in field order (fieldNames()), and the run input that made it.
    export interface Character {
        fields: string[];
        run: RunInput;
    }
    // A member of a party, with what happens to it in play.
    export interface PartyMember {
        id: string;
        character: Character;
        life: number; // Životy now
        note: string;
    }
    export interface Party {
        name: string;
        members: PartyMember[];
    }
    // The character, or the whole Czech sentence the desktop shows for a refused file.
    export type ReadResult = { character: Character } | { reason: string };
    export interface Page {
        seeded(): boolean;
        // Indices into races(), professions(), levels(); subprofession 0 or 1
        // at sixth level, else -1. Null for an input not on offer.
        character(name: string, race: number, profession: number, level: number, subprofession: number): Character | null;
        dice(expression: string): string | null;
        monsterHitPoints(vitality: string): string | null;
        delete(): void;
    }
    export interface Tolem {
        Page: new (seed: string) => Page;
        races(): string[];
        professions(): string[];
        levels(): string[];
        sixthLevel(): string;
        subprofessions(profession: string): [string, string] | null;
        experienceTable(): { profession: string; steps: [number, number][] }[];
        // The command line's reasons, in Czech, for a refused notation or vitality.
        diceRefusal(expression: string): string;
        vitalityRefusal(vitality: string): string;
        // The main window's texts for an opened character: its run's, or the record's where the file has none.
        inputsShown(character: Character): { name: string; run: RunInput };
        fieldNames(): string[];
        // The most bytes a character file may hold: one more is enough to refuse a bigger one.
        largestFile(): number;
        // Exactly the bytes the desktop saves.
        characterFile(character: Character): Uint8Array<ArrayBuffer>;
        // The one line of JSON that `tolem generuj` prints for the character.
        characterLine(character: Character): string;
        // A character link: the page's address with the compact form `line`, deflated, in the fragment.
        linkWith(address: string, line: string, deflated: Uint8Array): string;
        // The deflated bytes a link carries, or the sentence that refuses it ("Odkaz nelze otevřít: …").
        linkData(link: string): { deflated: Uint8Array<ArrayBuffer> } | { reason: string };
        // The sentence for a link whose data does not inflate to its end.
        linkDamaged(): string;
        // What `link` inflated to, checked against the link and read as a file is; refused in the link's sentence.
        readLinked(link: string, inflated: Uint8Array): ReadResult;
        // The longest link a QR code holds.
        qrLongestLink(): number;
        // The note shown instead of the QR code of a longer link.
        qrTooLong(): string;
        // Why a name cannot name a new character (at most 60 code points), in Czech; empty when it can.
        nameProblem(name: string): string;
        // The most code points a new character's name may have.
        longestName(): number;
        // The members of a party file (ids empty where the file kept none), or the
        // one character of a character file as a member; party: the file was a party.
        readParty(bytes: Uint8Array, fileName: string): { members: PartyMember[]; name: string; party: boolean } | { reason: string };
        // The party file's bytes, in its current version.
        partyFile(party: Party): Uint8Array<ArrayBuffer>;
        // The one-page summary's lines, page by page, as `tolem export --prehled` prints them.
        partySummary(party: Party): string[][];
        // The most characters a member's note may have.
        longestNote(): number;
        // The character's Životy when unhurt.
        maximumLife(character: Character): number;
        // The sub-profession, empty where the character has none yet.
        subprofession(character: Character): string;
        // Životy after a typed "+3", "-3" or bare number, within 0 … most; null for other text.
        changedLife(life: number, most: number, typed: string): number | null;
        // The same character: the same name, race and profession.
        sameCharacter(a: Character, b: Character): boolean;
        // The member as `character` is now, in place; its wounds and note kept when keepPlay.
        updatedMember(member: PartyMember, character: Character, keepPlay: boolean): PartyMember;
        // The desktop's suggested file name, with ".tolem".
        suggestedFileName(name: string): string;
        // The desktop's text sheet.
        sheetText(character: Character): string;
        // A text as a message shows it: control characters written out.
        shownText(text: string): string;
    }
    export interface Options {
        locateFile?: (path: string) => string;
        // Instantiates the module from one compiled already; returns {} and calls done when ready.
        instantiateWasm?: (
            imports: WebAssembly.Imports,
            done: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void,
        ) => Record<string, never>;
    }
    export default function createTolem(options?: Options): Promise<Tolem>;
}
