// The page as a table serves it to the phones: the table's token, read once
// from "#stul.TOKEN" and kept for this address, and "Poslat vypravěči", which
// sends the character file and follows what the game master decides.
import data from "tolem-site-data";
import type { Character, Tolem } from "tolem-wasm";
import { button, el } from "./dom";
import { quoted } from "./notes";
import { field } from "./record";
import { store, stored } from "./store";

const tokenKey = "tolem-stul";
// A table's token is base64url; anything else cannot go in a header.
const tokenShape = /^[\w-]{1,64}$/;
const pollEvery = 2_000;

export const sendCaption = "Poslat vypravěči";
export const tableNote = "Stránku posílá počítač vypravěče.";

// Kept for this address (storage is the origin's), so that a reload, a tap or
// a character link opened later still knows the table. False for a token
// that cannot be one.
export function keepToken(token: string): boolean {
    if (!tokenShape.test(token)) return false;
    store(tokenKey, token);
    return true;
}

export function tableToken(): string | null {
    const token = stored(tokenKey);
    return token !== null && tokenShape.test(token) ? token : null;
}

interface Answer {
    status: number;
    body: { id?: unknown; stav?: unknown; chyba?: unknown } | null;
}

async function ask(path: string, token: string, body?: Uint8Array<ArrayBuffer>): Promise<Answer> {
    const response = await fetch(path, {
        method: body ? "POST" : "GET",
        headers: { [data.table.tokenHeader]: token, ...(body ? { "Content-Type": data.mimeType } : {}) },
        body,
        cache: "no-store",
    });
    let parsed: Answer["body"] = null;
    try {
        parsed = (await response.json()) as Answer["body"];
    } catch {
        // Not the table's JSON: the status says enough.
    }
    return { status: response.status, body: typeof parsed === "object" ? parsed : null };
}

// Why the table refused, in its own Czech words where it gave them. A
// refused token is most often one of an earlier evening's table: the code
// the table shows now carries the new one.
function refusal(answer: Answer): string {
    const reason = answer.body?.chyba;
    const said = typeof reason === "string" && reason !== "" ? reason : `Stůl odpověděl chybou ${answer.status}.`;
    return answer.status === 403 ? `${said} Načtěte znovu kód QR, který ukazuje stůl.` : said;
}

const unreachable = "počítač vypravěče neodpovídá. Je telefon na stejné síti Wi-Fi a stůl ještě běží?";

// One send and its outcome; a newer send, of this or another character,
// takes the place of an older one.
class Sending {
    private timer: ReturnType<typeof setTimeout> | null = null;
    private id: string | null = null;
    private name = "";
    private generation = 0;
    private posting = false;
    readonly status = el("p", { class: "note table-status", role: "status", id: "table-status" });

    constructor() {
        document.addEventListener("visibilitychange", () => {
            if (document.hidden) this.pause();
            else if (this.id !== null && this.timer === null) void this.poll(this.generation);
        });
    }

    private show(...content: (string | Node)[]): void {
        const text = content.map((part) => (typeof part === "string" ? part : part.textContent)).join("");
        // The same words again would be announced again.
        if (this.status.textContent !== text) this.status.replaceChildren(...content);
    }

    private pause(): void {
        if (this.timer !== null) clearTimeout(this.timer);
        this.timer = null;
    }

    async send(tolem: Tolem, character: Character): Promise<void> {
        const token = tableToken();
        if (this.posting || token === null) return;
        this.pause();
        this.id = null;
        const generation = ++this.generation;
        this.name = field(character, "Jmeno");
        this.posting = true;
        this.show("Posílám postavu vypravěči…");
        let answer: Answer;
        try {
            answer = await ask(data.table.apiPath, token, tolem.characterFile(character));
        } catch {
            this.show(`Postavu nelze poslat: ${unreachable}`);
            return;
        } finally {
            this.posting = false;
        }
        const id = answer.body?.id;
        if (answer.status !== 202 || typeof id !== "string" || !/^[\w-]+$/.test(id)) {
            this.show(`Postavu nelze poslat: ${refusal(answer)}`);
            return;
        }
        this.show("Odesláno, vypravěč ji vidí.");
        this.id = id;
        this.wait(generation);
    }

    private wait(generation: number): void {
        this.pause();
        if (!document.hidden) this.timer = setTimeout(() => void this.poll(generation), pollEvery);
    }

    private async poll(generation: number): Promise<void> {
        this.timer = null;
        const token = tableToken();
        if (this.id === null || token === null) return;
        let answer: Answer;
        try {
            answer = await ask(`${data.table.apiPath}/${this.id}`, token);
        } catch {
            if (generation !== this.generation) return;
            this.show(`Spojení se stolem se přerušilo: ${unreachable} Zkouším to znovu.`);
            this.wait(generation);
            return;
        }
        if (generation !== this.generation) return;
        if (answer.status !== 200) {
            this.id = null;
            this.show(
                answer.status === 404
                    ? "Stůl o postavě už neví (nejspíš byl spuštěn znovu). Pošlete ji znovu."
                    : `Nelze zjistit, co vypravěč rozhodl: ${refusal(answer)}`,
            );
            return;
        }
        this.decided(answer.body?.stav, generation);
    }

    private decided(state: unknown, generation: number): void {
        const { waiting, accepted, refused, dropped } = data.table.outcomes;
        const name = quoted(this.name);
        if (state === waiting) {
            this.show("Čeká na vypravěče.");
            this.wait(generation);
            return;
        }
        this.id = null;
        if (state === accepted) this.show("Přijato: postava ", name, " je v družině vypravěče.");
        else if (state === refused) this.show("Odmítnuto: vypravěč postavu ", name, " nepřijal.");
        else if (state === dropped) this.show("Stůl se zavřel dřív, než vypravěč postavu ", name, " přijal.");
        else this.show("Stůl odpověděl, čemu stránka nerozumí.");
    }
}

let sending: Sending | null = null;

// "Poslat vypravěči" and the line that says how the send goes, for a sheet
// on a page a table serves; none elsewhere. The line is one for the page, so
// that what the game master decides is heard whichever sheet is shown.
export function sendControls(tolem: Tolem, shown: () => Character | null): { control: HTMLButtonElement; status: HTMLElement } | null {
    if (tableToken() === null) return null;
    sending ??= new Sending();
    const current = sending;
    const control = button(sendCaption, () => {
        const character = shown();
        if (character) void current.send(tolem, character);
    });
    return { control, status: current.status };
}
