// The header's tools menu and the place on the page: a tapped tool comes into
// view with its heading focused and no note; a reload, Back and Forward come
// back to the part of the page that was in view, also with a party kept.
import { expect, type Page, test } from "@playwright/test";
import { caption, makeCharacter, open, siteData } from "./support";

const tools: { entry: string; heading: string }[] = [
    { entry: caption("Form1", "mnuKostka"), heading: siteData.windows.Form9.title },
    { entry: caption("Form1", "mnuVZN"), heading: siteData.windows.Form5.title },
    { entry: caption("Form1", "mnuTabulka"), heading: caption("Form1", "mnuTabulka") },
    { entry: caption("Form1", "mnuHelp"), heading: siteData.windows.Form8.title },
    { entry: caption("Form1", "Command2"), heading: siteData.windows.Form3.title },
];

const bořek = { name: "Bořek", race: "Trpaslík", profession: "Válečník", level: "1.úroveň" };

// Every note the page shows, by its text; none should have appeared.
const notesShown = (page: Page) =>
    page.evaluate(() =>
        Array.from(document.querySelectorAll(".note, [role=status]"), (note) => note.textContent?.trim() ?? "").filter(Boolean),
    );

async function expectNearTop(page: Page, selector: string): Promise<void> {
    const top = await page.locator(selector).evaluate((element) => element.getBoundingClientRect().top);
    expect(Math.abs(top), selector).toBeLessThan(4);
}

for (const withSheet of [false, true]) {
    test(`every header link brings its tool into view, ${withSheet ? "with" : "without"} a sheet`, async ({ page }) => {
        await open(page);
        if (withSheet) await makeCharacter(page, bořek);
        const menu = page.getByRole("navigation", { name: caption("Form1", "mnuNastroje") });
        for (const { entry, heading } of tools) {
            await page.evaluate(() => window.scrollTo(0, 0));
            await menu.getByRole("link", { name: entry, exact: true }).click();
            const title = page.locator("#tools").getByRole("heading", { name: heading, exact: true });
            await expect(title, entry).toBeFocused();
            await expect(title, entry).toBeInViewport();
            expect(await notesShown(page), entry).toEqual([]);
            expect(new URL(page.url()).hash, entry).not.toBe("");
        }
        if (withSheet) await expect(page.locator("#sheet")).toBeAttached();
    });
}

test("a fragment that is neither a link nor a place is ignored without a note", async ({ page }) => {
    for (const fragment of ["#nic-takoveho", "#stul.abc", "#%20", "#123"]) {
        await open(page, `./${fragment}`);
        expect(await notesShown(page), fragment).toEqual([]);
    }
    // A character link's kind letter in capitals is still a character link (here a damaged one).
    await open(page, "./#P1.AAAA");
    await expect(page.locator("#keep-note")).not.toHaveText("");
});

async function offsetInto(page: Page, selector: string): Promise<number> {
    return page.locator(selector).evaluate((element) => -element.getBoundingClientRect().top);
}

// Scrolled so that `selector`'s top is `into` pixels above the window's top,
// or as near as the page's end allows; how far it is.
async function scrollInto(page: Page, selector: string, into: number): Promise<number> {
    await page.locator(selector).evaluate((element, by) => {
        window.scrollTo({ top: element.getBoundingClientRect().top + window.scrollY + by, behavior: "instant" });
    }, into);
    // The place is kept once the scrolling stops: the place now, not one kept
    // before that happens to lie as far above the window's top.
    await page.waitForFunction((id) => {
        const place = (history.state as { place?: { id: string; offset: number } } | null)?.place;
        const top = document.getElementById(id)?.getBoundingClientRect().top;
        // A tool beside it in the same row may stand for it.
        const keptTop = place && document.getElementById(place.id)?.getBoundingClientRect().top;
        return top !== undefined && keptTop !== undefined && Math.abs(keptTop - top) < 1 && Math.abs(place!.offset + top) < 2;
    }, selector.slice(1));
    return offsetInto(page, selector);
}

test("a reload comes back to the sheet, the party and a tool, with a party kept", async ({ page }) => {
    await open(page, "?semeno=4");
    for (const name of ["Ája", "Bořek"]) {
        await makeCharacter(page, { ...bořek, name });
        await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
    }
    for (const selector of ["#sheet", "#druzina", "#zivoty"]) {
        const into = await scrollInto(page, selector, 30);
        await page.reload();
        await expect(page.locator("body[data-ready]")).toBeAttached();
        expect(Math.abs((await offsetInto(page, selector)) - into), selector).toBeLessThan(4);
    }
});

test("Back and Forward come back to the sheet and to the tool", async ({ page }) => {
    await open(page, "?semeno=4");
    await makeCharacter(page, bořek);
    expect(await scrollInto(page, "#sheet", 200)).toBeCloseTo(200, -1);
    // Followed from here: a click by the test would first scroll up to the
    // link, and Back would rightly come back up there.
    await page
        .getByRole("navigation", { name: caption("Form1", "mnuNastroje") })
        .getByRole("link", { name: caption("Form1", "mnuKostka") })
        .evaluate((link: HTMLElement) => link.click());
    await expectNearTop(page, "#kostka");
    await page.goBack();
    await expect.poll(() => offsetInto(page, "#sheet")).toBeGreaterThan(196);
    expect(await offsetInto(page, "#sheet")).toBeLessThan(204);
    await page.goForward();
    await expect.poll(() => page.locator("#kostka").evaluate((element) => Math.abs(element.getBoundingClientRect().top))).toBeLessThan(4);
});
