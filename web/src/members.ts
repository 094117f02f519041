// The party as tabs share it: members with ids, changed by operations (added,
// removed, changed in play, replaced by an opened party file), each applied to
// the latest kept list, so that what one tab did is never written over by
// another.
import type { Character, PartyMember } from "tolem-wasm";
import { newId } from "./ids";
import { isCharacter } from "./store";

export type Member = PartyMember;

export type Operation =
    | { add: Member; at?: number }
    | { remove: string }
    // The member with this id becomes this one: its character, Životy or note changed.
    | { change: Member }
    | { replace: Member[] }
    | { all: Operation[] };

// The character's Životy when unhurt: the module's rule.
export type MostLife = (character: Character) => number;

export const member = (character: Character, most: MostLife): Member => ({
    id: newId(),
    character,
    life: most(character),
    note: "",
});

// Its upper bound is the module's to keep: reading every kept member's
// maximum on each change would cross into it once a member.
const isLife = (life: unknown): life is number => typeof life === "number" && Number.isInteger(life) && life >= 0;

// One kept member, or null when it cannot be read. Kept before play state
// was, a member is unhurt without a note; kept before ids were, a bare
// character gets an id.
function readMember(one: unknown, fieldCount: number, most: MostLife): Member | null {
    if (isCharacter(one, fieldCount)) return member(one, most);
    const { id, character, life, note } = (one ?? {}) as Partial<Member>;
    if (typeof id !== "string" || !isCharacter(character, fieldCount)) return null;
    if (life !== undefined && !isLife(life)) return null;
    if (note !== undefined && typeof note !== "string") return null;
    return { id, character, life: life ?? most(character), note: note ?? "" };
}

// The kept list, or null when it cannot be read.
export function readMembers(text: string | null, fieldCount: number, most: MostLife): Member[] | null {
    if (text === null) return [];
    let kept: unknown;
    try {
        kept = JSON.parse(text);
    } catch {
        return null;
    }
    if (!Array.isArray(kept)) return null;
    const members = kept.map((one) => readMember(one, fieldCount, most));
    return members.every((one) => one !== null) ? (members as Member[]) : null;
}

export function applied(party: readonly Member[], operation: Operation): Member[] {
    if ("all" in operation) return operation.all.reduce<Member[]>(applied, [...party]);
    if ("replace" in operation) return operation.replace;
    if ("remove" in operation) return party.filter(({ id }) => id !== operation.remove);
    if ("change" in operation) return party.map((one) => (one.id === operation.change.id ? operation.change : one));
    if (party.some(({ id }) => id === operation.add.id)) return [...party];
    const at = Math.min(operation.at ?? party.length, party.length);
    return [...party.slice(0, at), operation.add, ...party.slice(at)];
}

// What undoes `operation` done on `party`.
export function inverse(party: readonly Member[], operation: Operation): Operation {
    if ("all" in operation) {
        const undos: Operation[] = [];
        let now = [...party];
        for (const step of operation.all) {
            undos.unshift(inverse(now, step));
            now = applied(now, step);
        }
        return { all: undos };
    }
    if ("add" in operation) return { remove: operation.add.id };
    if ("replace" in operation) return { replace: [...party] };
    if ("change" in operation) {
        const before = party.find(({ id }) => id === operation.change.id);
        return before ? { change: before } : { all: [] };
    }
    const at = party.findIndex(({ id }) => id === operation.remove);
    return at < 0 ? { all: [] } : { add: party[at] as Member, at };
}
