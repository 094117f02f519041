import data from "tolem-site-data";

export interface RunInput {
    race: string;
    profession: string;
    level: string;
}

// The 36 texts in field order, and the inputs the character was made with.
export interface Character {
    fields: string[];
    run: RunInput;
}

// The character file's bytes as the desktop writes them: its shape comes from
// the desktop's writer, and JSON.stringify escapes a text exactly as Qt does
// (quote, backslash, \b \f \n \r \t, other controls and lone surrogates as
// lower-case \u escapes, everything else as it is).
export function characterFile(fields: readonly string[], run: RunInput, form: "compact" | "indented"): string {
    const { pieces, slots } = data.character[form];
    let file = pieces[0];
    slots.forEach((slot, i) => {
        const text = typeof slot === "number" ? fields[slot - 1] : run[slot];
        file += JSON.stringify(text).slice(1, -1) + pieces[i + 1];
    });
    return file;
}

// The name the desktop's save dialog offers: the character's name without
// path separators and control characters, no leading dot, else "postava".
export function suggestedFileName(characterName: string, suffix: string): string {
    // biome-ignore lint/suspicious/noControlCharactersInRegex: control characters are what it drops
    let name = characterName.replace(/[/\\\x00-\x1f\x7f-\x9f]/g, "").trim();
    while (name.startsWith(".")) name = name.slice(1).trim();
    return `${name || "postava"}.${suffix}`;
}
