// Character links on the page: made with the browser's own raw deflate
// stream around the module's framing (read in read.ts), and shown
// as a QR code, a text and the system's share sheet.
import qrcode from "qrcode-generator";
import data from "tolem-site-data";
import type { Character, Tolem } from "tolem-wasm";
import { button, el } from "./dom";
import { toClipboard } from "./keep";
import { say } from "./notes";

async function deflated(text: string): Promise<Uint8Array> {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream("deflate-raw"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The page's own address: a copy of the site elsewhere links to itself.
export async function linkTo(tolem: Tolem, character: Character): Promise<string> {
    const line = tolem.characterLine(character);
    return tolem.linkWith(location.origin + location.pathname, line, await deflated(line));
}

const svgSpace = "http://www.w3.org/2000/svg";

// The library's refusal of a text too long for any QR code.
function isOverflow(error: unknown): boolean {
    const message = error instanceof Error ? error.message : String(error);
    return message.startsWith("code length overflow");
}

// Error correction M; one path of dark modules inside the four-module quiet
// zone, drawn as vectors so that it stays sharp at any size. Null for a link
// too long for any QR code.
function qrCode(link: string, label: string, longest: number): SVGSVGElement | null {
    if (new TextEncoder().encode(link).length > longest) return null;
    const code = qrcode(0, "M");
    code.addData(link, "Byte");
    try {
        code.make();
    } catch (error) {
        if (isOverflow(error)) return null;
        throw error;
    }
    const count = code.getModuleCount();
    const quiet = 4;
    const size = count + 2 * quiet;
    let path = "";
    for (let row = 0; row < count; row++) {
        for (let column = 0; column < count; column++) {
            if (code.isDark(row, column)) path += `M${column + quiet} ${row + quiet}h1v1h-1z`;
        }
    }
    const svg = document.createElementNS(svgSpace, "svg");
    for (const [name, value] of Object.entries({
        viewBox: `0 0 ${size} ${size}`,
        class: "qr-code",
        role: "img",
        "aria-label": label,
        "shape-rendering": "crispEdges",
    }))
        svg.setAttribute(name, value);
    const background = document.createElementNS(svgSpace, "rect");
    for (const [name, value] of Object.entries({ width: `${size}`, height: `${size}`, fill: "#fff" })) background.setAttribute(name, value);
    const modules = document.createElementNS(svgSpace, "path");
    modules.setAttribute("d", path);
    modules.setAttribute("fill", "#000");
    svg.append(background, modules);
    return svg;
}

// The link as a QR code, as a text to copy, and through the system's share sheet where there is one.
export function sharePanel(tolem: Tolem, link: string, name: string): HTMLElement {
    const note = el("p", { class: "note", role: "status" });
    const box = el("input", { type: "text", readonly: "", id: "share-link", class: "share-link" });
    box.value = link;
    const copy = (): void => {
        const offer = (why: string): void => {
            say(note, `${why} Odkaz je v poli výše, označený ke zkopírování.`);
            box.focus();
            box.select();
        };
        toClipboard(link, () => say(note, "Odkaz je ve schránce."), offer, "Odkaz nelze vložit do schránky.");
    };
    const actions = el("div", { class: "actions" }, button(data.linkWindow.copy, copy));
    if (typeof navigator.share === "function")
        actions.append(
            button("Poslat…", () => {
                navigator.share({ title: name, url: link }).catch((error: unknown) => {
                    // The player closed the share sheet: nothing to say.
                    if (error instanceof DOMException && error.name === "AbortError") return;
                    say(note, `Odkaz nelze poslat: ${String(error)}`);
                });
            }),
        );
    return el(
        "section",
        { id: "share", class: "share", "aria-labelledby": "share-title" },
        el("h3", { id: "share-title", tabindex: "-1" }, data.linkWindow.title),
        qrCode(link, `Kód QR s odkazem na postavu ${name}; odkaz je v poli pod ním.`, tolem.qrLongestLink()) ??
            el("p", { class: "note qr-too-long" }, tolem.qrTooLong()),
        el("div", { class: "field" }, el("label", { for: "share-link" }, "Odkaz"), box),
        actions,
        note,
    );
}
