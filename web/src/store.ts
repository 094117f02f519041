// What the page keeps in this browser only, so that a reload or a tab the
// phone discarded comes back as it was left: the inputs and the character.
import type { Character } from "tolem-wasm";
import type { Inputs } from "./form";

const key = "tolem-stav";

export interface Kept {
    inputs: Inputs | null;
    character: Character | null;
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

// What is kept under `name`; null when nothing is, storage is switched off or
// the entry is not JSON.
export function readStored(name: string): unknown {
    try {
        return JSON.parse(localStorage.getItem(name) ?? "null");
    } catch {
        return null;
    }
}

// False when the browser refuses (storage off or full).
export function writeStored(name: string, value: unknown): boolean {
    try {
        localStorage.setItem(name, JSON.stringify(value));
        return true;
    } catch {
        return false;
    }
}

// Whatever was kept and still has the shape the page writes; an older or
// broken entry counts as nothing kept.
export function recall(fieldCount: number): Kept {
    const { inputs, character } = (readStored(key) ?? {}) as Partial<Kept>;
    return {
        inputs: isInputs(inputs) ? inputs : null,
        character: isCharacter(character, fieldCount) ? character : null,
    };
}

export function keep(kept: Kept): boolean {
    return writeStored(key, kept);
}
