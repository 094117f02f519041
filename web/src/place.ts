// The part of the page in view (the sheet, the party, a tool), kept in the
// history entry so that a reload, Back and Forward come back to it, although
// the page is built anew each time and its height differs.

// Innermost first: the sheet and the party sit inside the character's section.
const places = ["#sheet", "#druzina", "#tools > section", "#postava"];

interface Place {
    id: string;
    // How far the window's top is below the place's top, in CSS pixels.
    offset: number;
}

function placeInView(): Place | null {
    if (window.scrollY === 0) return null;
    for (const selector of places)
        for (const element of document.querySelectorAll<HTMLElement>(selector)) {
            const box = element.getBoundingClientRect();
            if (element.id && box.top <= 0 && box.bottom > 0) return { id: element.id, offset: -box.top };
        }
    return null;
}

function keptPlace(): Place | null {
    const place = (history.state as { place?: Partial<Place> } | null)?.place;
    return typeof place?.id === "string" && typeof place.offset === "number" ? { id: place.id, offset: place.offset } : null;
}

function remember(): void {
    const place = placeInView();
    const state: Record<string, unknown> = { ...(history.state ?? {}) };
    delete state.place;
    history.replaceState(place ? { ...state, place } : state, "");
}

// Keeps the place once the scrolling stops (a browser allows only so many
// history changes a second), or a moment after where the browser does not
// say so, and as the page goes. A reload can begin before the page goes: a
// place kept only then may be lost.
export function keepPlace(): void {
    history.scrollRestoration = "manual";
    let timer: ReturnType<typeof setTimeout> | undefined;
    const now = (): void => {
        clearTimeout(timer);
        remember();
    };
    addEventListener(
        "scroll",
        () => {
            clearTimeout(timer);
            timer = setTimeout(remember, 150);
        },
        { passive: true },
    );
    addEventListener("scrollend", now, { passive: true });
    addEventListener("pagehide", now);
}

// Back where the history entry was left; false when it keeps no place.
export function restorePlace(): boolean {
    const place = keptPlace();
    const element = place && document.getElementById(place.id);
    if (!place || !element) return false;
    window.scrollTo({ top: element.getBoundingClientRect().top + window.scrollY + place.offset, behavior: "instant" });
    return true;
}

// A place named in the address: in view, its heading focused when the player
// asked for it, so that Tab goes on from there.
export function goToPlace(id: string, moveFocus: boolean): void {
    const element = document.getElementById(id);
    if (!element) return;
    element.scrollIntoView({ block: "start", behavior: "instant" });
    // A Tab pressed before the address changed has already moved focus in.
    if (!moveFocus || element.contains(document.activeElement)) return;
    const heading = element.querySelector<HTMLElement>("h2, h3") ?? element;
    if (!heading.hasAttribute("tabindex")) heading.tabIndex = -1;
    heading.focus({ preventScroll: true });
}
