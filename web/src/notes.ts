// What the page says about a click shows beside the control that caused it, in
// a live region made with that control, so that it is both seen and heard.
import { type Child, el } from "./dom";

let shown: HTMLElement | null = null;

// An empty live region; place it next to the controls it speaks for.
export function noteArea(id?: string): HTMLParagraphElement {
    const area = el("p", { class: "note", role: "status" });
    if (id) area.id = id;
    return area;
}

// Replaces whatever note the page showed last, wherever it was, and scrolls
// it into view if a large text pushed it out.
export function say(area: HTMLElement, ...content: Child[]): void {
    tell(area, ...content);
    if (content.length > 0) area.scrollIntoView({ block: "nearest" });
}

// The same where nothing was clicked: the page as it opens stays where it is.
export function tell(area: HTMLElement, ...content: Child[]): void {
    if (shown && shown !== area) shown.replaceChildren();
    area.replaceChildren(...content);
    shown = area;
}

export function unsay(): void {
    shown?.replaceChildren();
    shown = null;
}

// A text from outside (an address, a file's name) shown whole up to `most`
// characters, else its start and end; isolated so that its direction cannot
// turn the sentence around it.
export function quoted(outside: string, most = 40): HTMLElement {
    const characters = Array.from(outside);
    const shownText =
        characters.length <= most ? outside : `${characters.slice(0, most / 2).join("")}…${characters.slice(-most / 4).join("")}`;
    const isolated = el("bdi", {}, shownText);
    if (shownText !== outside) isolated.title = `${characters.length} znaků`;
    return isolated;
}
