// The character read by the record's own field names: the module hands its
// fields over in field order, the cheapest crossing, and the names come from
// the character file's shape.
import data from "tolem-site-data";
import type { Character } from "tolem-wasm";

export function field(character: Character, name: FieldName): string {
    return character.fields[data.fieldNames.indexOf(name)] ?? "";
}
