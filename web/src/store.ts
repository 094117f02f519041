// What the page keeps in this browser only, so that a reload or a tab the
// phone discarded comes back as it was left: the inputs and the character.
// Several tabs share it: each writes only what changed in it, so the last
// change in any tab is what a reload or a new tab shows. What cannot be read
// is set aside under a key of its own, never overwritten.
import type { Character } from "tolem-wasm";
import type { Inputs } from "./form";

const key = "tolem-stav";

export interface Kept {
    inputs: Inputs | null;
    character: Character | null;
}

export interface Recalled extends Kept {
    // The text of a kept state that could not be read, now set aside.
    setAside: string | null;
}

const isText = (value: unknown): value is string => typeof value === "string";

function isInputs(value: unknown): value is Inputs {
    const inputs = value as Inputs | null;
    return (
        typeof inputs === "object" &&
        inputs !== null &&
        isText(inputs.name) &&
        typeof inputs.run === "object" &&
        inputs.run !== null &&
        [inputs.run.race, inputs.run.profession, inputs.run.level].every(isText)
    );
}

export function isCharacter(value: unknown, fieldCount: number): value is Character {
    const character = value as Character | null;
    return (
        typeof character === "object" &&
        character !== null &&
        Array.isArray(character.fields) &&
        character.fields.length === fieldCount &&
        character.fields.every(isText) &&
        isInputs({ name: "", run: character.run })
    );
}

// The kept text under `name`, null when there is none or storage is off.
export function stored(name: string): string | null {
    try {
        return localStorage.getItem(name);
    } catch {
        return null;
    }
}

// The browser's first read of its storage waits on the browser: done while
// the module compiles, it costs the page's start nothing.
export function openStorage(): void {
    stored(key);
}

export function store(name: string, text: string): boolean {
    try {
        localStorage.setItem(name, text);
        return true;
    } catch {
        return false;
    }
}

// Moves an unreadable entry to a key of its own, beside any set aside before.
export function setAside(name: string, text: string): void {
    store(`${name}-odlozeno-${Date.now()}`, text);
    try {
        localStorage.removeItem(name);
    } catch {
        // Storage off: nothing kept to move.
    }
}

function parsed(text: string): unknown {
    try {
        return JSON.parse(text);
    } catch {
        return undefined;
    }
}

interface Entry extends Partial<Kept> {
    // When each part last changed, by the browser's clock.
    changed?: { inputs?: number; character?: number };
}

function readable(entry: unknown, fieldCount: number): entry is Entry {
    if (typeof entry !== "object" || entry === null || Array.isArray(entry)) return false;
    const { inputs, character } = entry as Entry;
    return (inputs == null || isInputs(inputs)) && (character == null || isCharacter(character, fieldCount));
}

export function recall(fieldCount: number): Recalled {
    const text = stored(key);
    const entry = text === null ? {} : parsed(text);
    if (!readable(entry, fieldCount)) {
        setAside(key, text ?? "");
        // Inputs still readable beside a damaged character are used, the whole entry kept aside.
        const inputs = (entry as Entry | null)?.inputs;
        return { inputs: readable({ inputs }, fieldCount) ? (inputs ?? null) : null, character: null, setAside: text };
    }
    return { inputs: entry.inputs ?? null, character: entry.character ?? null, setAside: null };
}

// Writes the parts given, each stamped now, over the latest kept entry, unless
// another tab changed that part later. False when the browser refuses
// (storage off or full).
export function keep(parts: Partial<Kept>, fieldCount: number): boolean {
    const now = Date.now();
    const text = stored(key);
    let entry: unknown = text === null ? {} : parsed(text);
    if (!readable(entry, fieldCount)) {
        if (text !== null) setAside(key, text);
        entry = {};
    }
    const latest = entry as Entry;
    const changed = { ...latest.changed };
    const next: Entry = { inputs: latest.inputs ?? null, character: latest.character ?? null, changed };
    for (const part of ["inputs", "character"] as const) {
        if (!(part in parts) || (changed[part] ?? 0) > now) continue;
        Object.assign(next, { [part]: parts[part] });
        changed[part] = now;
    }
    return store(key, JSON.stringify(next));
}
