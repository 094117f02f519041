// Opens a character file with the desktop reader's rules and words: the same
// files are taken and refused, for the same reason, as the corpus in
// tests/corpus/character-files shows for both.
import type { RunInput } from "./character_file";

export interface OpenedCharacter {
    fields: string[]; // in the record's field order, "" where the file has none
    run: RunInput;
}

export type ReadResult = { character: OpenedCharacter } | { error: string };

const largestFile = 1024 * 1024;
const formatName = "tolem-postava";
const currentVersion = 1;

// Control characters written out, so that a file's text shows as it is.
export function shownText(text: string): string {
    // biome-ignore lint/suspicious/noControlCharactersInRegex: control characters are what it writes out
    return text.replace(/[\x00-\x1f\x7f-\x9f]/g, (c) => {
        const code = c.charCodeAt(0);
        if (c === "\n") return "\\n";
        if (c === "\t") return "\\t";
        if (c === "\r") return "\\r";
        const hex = code.toString(16).toUpperCase();
        return code < 0x80 ? `\\x${hex.padStart(2, "0")}` : `\\u${hex.padStart(4, "0")}`;
    });
}

type Json = string | number | boolean | null | Json[] | JsonObject;
interface JsonObject {
    kind: "object";
    entries: Map<string, Json>;
}

class ParseError {
    constructor(readonly offset: number) {}
}

const blanks = " \t\n\r";

// A parser as lenient as the desktop's JSON library: it takes control
// characters and any escape in strings and numbers such as "1." (which
// firstStray() refuses afterwards), and fails where that library fails, so
// that a refusal names the same line.
function parseLenient(text: string): Json {
    let i = 0;
    let depth = 0;
    const space = (): void => {
        while (i < text.length && blanks.includes(text[i])) ++i;
    };
    const string = (): string => {
        ++i;
        let out = "";
        while (i < text.length && text[i] !== '"') {
            if (text[i] === "\\") {
                ++i;
                if (i >= text.length) throw new ParseError(i);
                const e = text[i];
                const simple: Record<string, string> = { '"': '"', "\\": "\\", "/": "/", b: "\b", f: "\f", n: "\n", r: "\r", t: "\t" };
                if (e === "u") {
                    const hex = text.slice(i + 1, i + 5);
                    if (!/^[0-9a-fA-F]{4}$/.test(hex)) throw new ParseError(i);
                    out += String.fromCharCode(parseInt(hex, 16));
                    i += 5;
                    continue;
                }
                out += simple[e] ?? e;
                ++i;
                continue;
            }
            out += text[i++];
        }
        if (i >= text.length) throw new ParseError(i);
        ++i;
        return out;
    };
    const digits = (): void => {
        while (i < text.length && text[i] >= "0" && text[i] <= "9") ++i;
    };
    const number = (): number => {
        const start = i;
        if (text[i] === "-") ++i;
        if (text[i] === "0") ++i;
        else digits();
        if (text[i] === ".") {
            ++i;
            digits();
        }
        if (text[i] === "e" || text[i] === "E") {
            ++i;
            if (text[i] === "+" || text[i] === "-") ++i;
            digits();
        }
        const value = Number(text.slice(start, i).replace(/\.(?=$|[eE])/, ""));
        if (Number.isNaN(value)) throw new ParseError(start);
        return value;
    };
    const literal = (word: string, value: Json): Json => {
        if (text.startsWith(word, i)) {
            i += word.length;
            return value;
        }
        throw new ParseError(i);
    };
    const value = (): Json => {
        space();
        if (i >= text.length) throw new ParseError(i);
        const c = text[i];
        if (c === "{" || c === "[") {
            if (++depth > 1024) throw new ParseError(i);
            const made = c === "{" ? object() : array();
            --depth;
            return made;
        }
        if (c === '"') return string();
        if (c === "-" || (c >= "0" && c <= "9")) return number();
        if (c === "t") return literal("true", true);
        if (c === "f") return literal("false", false);
        if (c === "n") return literal("null", null);
        throw new ParseError(i);
    };
    const object = (): JsonObject => {
        ++i;
        const entries = new Map<string, Json>();
        space();
        if (text[i] === "}") {
            ++i;
            return { kind: "object", entries };
        }
        for (;;) {
            space();
            if (text[i] !== '"') throw new ParseError(i);
            const key = string();
            space();
            if (text[i] !== ":") throw new ParseError(i);
            ++i;
            entries.set(key, value());
            space();
            if (text[i] === ",") {
                ++i;
                continue;
            }
            if (text[i] === "}") {
                ++i;
                return { kind: "object", entries };
            }
            throw new ParseError(i);
        }
    };
    const array = (): Json[] => {
        ++i;
        const items: Json[] = [];
        space();
        if (text[i] === "]") {
            ++i;
            return items;
        }
        for (;;) {
            items.push(value());
            space();
            if (text[i] === ",") {
                ++i;
                continue;
            }
            if (text[i] === "]") {
                ++i;
                return items;
            }
            throw new ParseError(i);
        }
    };
    const top = value();
    space();
    if (i < text.length) throw new ParseError(i);
    return top;
}

function strictNumber(n: string): boolean {
    return /^-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?$/.test(n);
}

interface Stray {
    offset: number;
    repeatedKey?: string;
}

// Where the text strays from JSON as RFC 8259 defines it, which the lenient
// parse let through: control characters and unknown escapes in strings,
// loose numbers, a key given twice in one object.
function firstStray(text: string): Stray | null {
    const escapes = '"\\/bfnrtu';
    const numberChars = "0123456789+-.eE";
    const keys: Set<string>[] = [];
    let i = 0;
    while (i < text.length) {
        const c = text[i];
        if (c === '"') {
            const start = ++i;
            for (; i < text.length && text[i] !== '"'; ++i) {
                if (text.charCodeAt(i) < 0x20) return { offset: i };
                if (text[i] === "\\") {
                    if (i + 1 >= text.length || !escapes.includes(text[i + 1])) return { offset: i };
                    ++i;
                }
            }
            const key = text.slice(start, i);
            ++i;
            let next = i;
            while (next < text.length && blanks.includes(text[next])) ++next;
            if (text[next] === ":" && keys.length > 0) {
                const open = keys[keys.length - 1];
                if (open.has(key)) return { offset: start - 1, repeatedKey: key };
                open.add(key);
            }
        } else if (numberChars.includes(c)) {
            const start = i;
            while (i < text.length && numberChars.includes(text[i])) ++i;
            if (!strictNumber(text.slice(start, i))) return { offset: start };
        } else if (c === "{") {
            keys.push(new Set());
            ++i;
        } else if (c === "}") {
            keys.pop();
            ++i;
        } else if (blanks.includes(c) || "[],:".includes(c) || (c >= "a" && c <= "z")) {
            ++i;
        } else {
            return { offset: i };
        }
    }
    return null;
}

function isObject(value: Json | undefined): value is JsonObject {
    return typeof value === "object" && value !== null && !Array.isArray(value);
}

// Keys in the order the desktop's JSON object keeps them.
function sortedKeys(object: JsonObject): string[] {
    return [...object.entries.keys()].sort();
}

function compact(value: Json): string {
    if (isObject(value))
        return `{${sortedKeys(value)
            .map((k) => `${JSON.stringify(k)}:${compact(value.entries.get(k) ?? null)}`)
            .join(",")}}`;
    if (Array.isArray(value)) return `[${value.map(compact).join(",")}]`;
    return JSON.stringify(value);
}

function asciiTrimmedEmpty(bytes: Uint8Array): boolean {
    return bytes.every((b) => b === 0x20 || (b >= 0x09 && b <= 0x0d));
}

// `fieldNames` are the record's keys in field order.
export function readCharacter(bytes: Uint8Array, fileName: string, fieldNames: readonly string[]): ReadResult {
    const refusal = (reason: string): ReadResult => ({ error: `Soubor „${shownText(fileName)}“ nelze otevřít: ${reason}.` });
    if (bytes.length > largestFile) return refusal("je větší než 1 MiB");
    if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) bytes = bytes.subarray(3);
    if (asciiTrimmedEmpty(bytes)) return refusal("soubor je prázdný");

    let text: string;
    try {
        text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
    } catch {
        return refusal("text není v kódování UTF-8");
    }
    const notJson = (offset: number): ReadResult => {
        const line = text.slice(0, Math.max(0, Math.min(offset, text.length))).split("\n").length;
        return refusal(`není to platný JSON (chyba na řádku ${line})`);
    };

    let document: Json;
    try {
        document = parseLenient(text);
    } catch (error) {
        if (error instanceof ParseError) return notJson(error.offset);
        throw error;
    }
    const stray = firstStray(text);
    if (stray?.repeatedKey !== undefined) return refusal(`údaj „${shownText(stray.repeatedKey)}“ je v souboru dvakrát`);
    if (stray) return notJson(stray.offset);
    if (!isObject(document)) return refusal("není to soubor postavy");

    const root = document.entries;
    const format = root.get("format");
    if (format === undefined) return refusal("není to soubor postavy (chybí údaj „format“)");
    if (format !== formatName) {
        const shown = typeof format === "string" ? shownText(format) : compact(format);
        return refusal(`není to soubor postavy (formát „${shown.length > 40 ? `${shown.slice(0, 40)}…` : shown}“, ne „${formatName}“)`);
    }

    const version = root.get("verze");
    if (typeof version !== "number" || version < 1 || Math.floor(version) !== version) return refusal("neplatná verze formátu");
    if (version > currentVersion)
        return refusal(`je z novější verze programu (verze formátu ${version}, tento program zná nejvýše ${currentVersion})`);
    const unknown = (object: JsonObject, known: string[], prefix = ""): string | undefined => {
        const key = sortedKeys(object).find((k) => !known.includes(k));
        return key === undefined ? undefined : `neznámý údaj „${prefix}${shownText(key)}“`;
    };
    const unknownAtTop = unknown(document, ["format", "verze", "postava", "vstup"]);
    if (unknownAtTop) return refusal(unknownAtTop);

    const postava = root.get("postava");
    if (!isObject(postava)) return refusal(postava === undefined ? "chybí údaje postavy" : "údaje postavy nejsou objekt JSON");
    const runValue = root.get("vstup");
    if (runValue !== undefined && !isObject(runValue)) return refusal("údaj „vstup“ není objekt JSON");

    if (postava.entries.size === 0) return refusal("postava nemá žádný údaj");
    const stranger = sortedKeys(postava).find((k) => !fieldNames.includes(k));
    if (stranger !== undefined) return refusal(`neznámý údaj postavy „${shownText(stranger)}“`);
    const fields: string[] = [];
    for (const key of fieldNames) {
        const value = postava.entries.has(key) ? postava.entries.get(key) : "";
        if (typeof value !== "string") return refusal(`údaj „${key}“ není text`);
        fields.push(value);
    }

    const run: JsonObject = runValue ?? { kind: "object", entries: new Map() };
    const unknownInRun = unknown(run, ["rasa", "povolani", "uroven"], "vstup.");
    if (unknownInRun) return refusal(unknownInRun);
    const runText: Record<string, string> = {};
    for (const key of ["rasa", "povolani", "uroven"]) {
        const value = run.entries.has(key) ? run.entries.get(key) : "";
        if (typeof value !== "string") return refusal(`údaj „vstup.${key}“ není text`);
        runText[key] = value;
    }
    return { character: { fields, run: { race: runText.rasa, profession: runText.povolani, level: runText.uroven } } };
}
