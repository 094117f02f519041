// The two inputs made at build time: the desktop's captions and the character
// file's shape (tolem_site_data), and the rules compiled to WebAssembly.

declare module "tolem-site-data" {
    interface Caption {
        text: string;
        name?: string; // the accessible name, where it differs from the text
        box?: [number, number, number, number]; // x, y, width, height in pixels
    }
    interface WindowCaptions {
        title: string;
        controls: Record<string, Caption>;
    }
    interface FileShape {
        pieces: string[];
        slots: (number | "race" | "profession" | "level")[];
    }
    const data: {
        character: { compact: FileShape; indented: FileShape };
        windows: Record<string, WindowCaptions>;
        experienceHeadings: { level: string; experience: string; price: string };
        mimeType: string;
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
        };
        // The text sheet's lines in order: a caption, indented by depth,
        // with its value's and bonus's field numbers and its unit; group
        // opens a group of lines.
        sheetText: { caption: string; depth: number; field?: number; bonus?: number; unit?: string; group?: boolean }[];
        // The sheet's empty tables: their column headings and rows.
        sheetTables: { headings: string[]; rows: number }[];
        suffix: string;
    };
    export default data;
}

declare module "tolem-wasm" {
    export interface Page {
        seeded(): boolean;
        // Fields 2 to 36 joined by "\x1f", as UTF-16 code units in a view
        // that the next call overwrites; indices into races(), professions(),
        // levels(); subprofession 0 or 1 at sixth level, else -1. Empty for
        // an input not on offer.
        character(name: string, race: number, profession: number, level: number, subprofession: number): Uint16Array;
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
        diceNotationHint(): string;
        // The command line's reasons, in Czech, for a refused notation or vitality.
        diceRefusal(expression: string): string;
        vitalityRefusal(vitality: string): string;
        benchmarkCharacters(count: number): number;
        // The desktop's text sheet of the 36 fields joined by "\x1f".
        sheetText(fields: string): string | null;
        fieldNames(): string[];
    }
    export default function createTolem(): Promise<Tolem>;
}
