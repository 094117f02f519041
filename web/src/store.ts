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

// Whatever was kept and still has the shape the page writes; an older or
// broken entry counts as nothing kept.
export function recall(fieldCount: number): Kept {
    let kept: unknown = null;
    try {
        kept = JSON.parse(localStorage.getItem(key) ?? "null");
    } catch {
        // Storage switched off, or an entry that is not JSON: nothing kept.
    }
    const { inputs, character } = (kept ?? {}) as Partial<Kept>;
    return {
        inputs: isInputs(inputs) ? inputs : null,
        character: isCharacter(character, fieldCount) ? character : null,
    };
}

// False when the browser refuses (storage off or full).
export function keep(kept: Kept): boolean {
    try {
        localStorage.setItem(key, JSON.stringify(kept));
        return true;
    } catch {
        return false;
    }
}
