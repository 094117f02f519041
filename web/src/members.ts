// The party as tabs share it: members with ids, changed by operations (added,
// removed, replaced by an opened party file), each applied to the latest kept
// list, so that what one tab did is never written over by another.
import type { Character } from "tolem-wasm";
import { newId } from "./ids";
import { isCharacter } from "./store";

export interface Member {
    id: string;
    character: Character;
}

export type Operation = { add: Member; at?: number } | { remove: string } | { replace: Member[] };

export const member = (character: Character): Member => ({ id: newId(), character });

// The kept list, or null when it cannot be read; a list of bare characters,
// as kept before members had ids, gets ids.
export function readMembers(text: string | null, fieldCount: number): Member[] | null {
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
        const { id, character } = (one ?? {}) as Partial<Member>;
        if (typeof id === "string" && isCharacter(character, fieldCount)) members.push({ id, character });
        else if (isCharacter(one, fieldCount)) members.push(member(one));
        else return null;
    }
    return members;
}

export function applied(party: readonly Member[], operation: Operation): Member[] {
    if ("replace" in operation) return operation.replace;
    if ("remove" in operation) return party.filter(({ id }) => id !== operation.remove);
    if (party.some(({ id }) => id === operation.add.id)) return [...party];
    const at = Math.min(operation.at ?? party.length, party.length);
    return [...party.slice(0, at), operation.add, ...party.slice(at)];
}

// What undoes `operation` done on `party`.
export function inverse(party: readonly Member[], operation: Operation): Operation {
    if ("add" in operation) return { remove: operation.add.id };
    if ("replace" in operation) return { replace: [...party] };
    const at = party.findIndex(({ id }) => id === operation.remove);
    return at < 0 ? { replace: [...party] } : { add: party[at] as Member, at };
}
