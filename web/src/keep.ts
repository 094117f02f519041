// Keeping and sharing the character as the desktop does: its file saved and
// opened (by the picker or a drop), and its text sheet copied.
import data from "tolem-site-data";
import type { Character, PartyMember, Tolem } from "tolem-wasm";
import { text } from "./captions";
import { button, type Child, el } from "./dom";
import { say } from "./notes";
import type { Reader } from "./reading";
import { field } from "./record";

// The browser's download of `bytes` as a file of ours named `name`.
export function download(bytes: Uint8Array<ArrayBuffer>, name: string): void {
    const link = el("a", { download: name });
    link.href = URL.createObjectURL(new Blob([bytes], { type: data.mimeType }));
    link.click();
    // Revoked later: the browser may still be reading the blob after the click.
    setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

export function save(tolem: Tolem, character: Character, note: HTMLElement): void {
    const name = tolem.suggestedFileName(field(character, "Jmeno"));
    download(tolem.characterFile(character), name);
    say(note, "Postava je uložena do souboru ", el("bdi", {}, name), ".");
}

// Where the browser gives no clipboard, the text waits in a box, selected.
export function copy(tolem: Tolem, character: Character, note: HTMLElement): void {
    const text = tolem.sheetText(character);
    const offer = (why: string): void => {
        const box = el("textarea", { readonly: "", rows: "12", class: "copy-text", "aria-label": "Postava jako text" });
        box.value = text;
        say(note, `${why} Text je níže, označený ke zkopírování.`);
        note.parentElement?.querySelector(".copy-text")?.remove();
        note.after(box);
        box.focus();
        box.select();
    };
    toClipboard(text, () => say(note, "Postava je ve schránce jako text."), offer, "Text postavy nelze vložit do schránky.");
}

// Puts `text` on the clipboard; where the browser gives none, or refuses,
// `offer` is told why, so the caller can show the text ready to select.
export function toClipboard(text: string, copied: () => void, offer: (why: string) => void, refused: string): void {
    if (!navigator.clipboard) {
        offer("Prohlížeč tu schránku nedává: jen na adrese https:// nebo na tomto počítači (localhost).");
        return;
    }
    navigator.clipboard.writeText(text).then(copied, () => offer(refused));
}

// "Otevřít postavu" and dropping a file anywhere on the page, a character's
// or a party's; a refused file leaves the character on the page as it was,
// and says why beside the button.
export function opening(
    reader: Reader,
    row: HTMLElement,
    note: HTMLElement,
    opened: (character: Character) => void,
    openedParty: (members: PartyMember[], name: string, fileName: string) => void,
): void {
    const open = async (chosen: File): Promise<void> => {
        const read = await reader.file(chosen, note);
        if ("unreadable" in read) {
            say(note, "Soubor ", el("bdi", {}, chosen.name), " nelze přečíst.");
            return;
        }
        if ("reason" in read) {
            say(note, read.reason);
            return;
        }
        say(note);
        const [first] = read.members;
        if (read.party) openedParty(read.members, read.name, chosen.name);
        else if (first) opened(first.character);
    };
    const picker = el("input", { type: "file", accept: `.${data.suffix},${data.mimeType}`, hidden: "" });
    picker.addEventListener("change", () => {
        const chosen = picker.files?.[0];
        picker.value = "";
        if (chosen) void open(chosen);
    });
    row.prepend(
        button(text("Form2", "mnuOtevritPostavu"), () => picker.click()),
        picker,
    );
    document.addEventListener("dragover", (event) => {
        if (event.dataTransfer?.types.includes("Files")) event.preventDefault();
    });
    document.addEventListener("drop", (event) => {
        const dropped = event.dataTransfer?.files[0];
        if (!dropped) return;
        event.preventDefault();
        void open(dropped);
    });
}

export const setAsideOffer = "Stáhnout odložené";

// Says that something kept in this browser could not be read and is set
// aside, offering its text as a file, so that nothing is lost unseen.
export function setAsideNote(said: string, text: string, fileName: string): Child[] {
    const offer = button(setAsideOffer, () => {
        const link = el("a", { download: fileName });
        link.href = URL.createObjectURL(new Blob([text], { type: "application/json" }));
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
    });
    return [`${said} `, offer];
}
