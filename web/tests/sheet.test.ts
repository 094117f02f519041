// The sheet as a player reads it: grouped as the text sheet, every value whole
// and apart from its neighbours at any width, text size and zoom.

import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { type Browser, type BrowserContextOptions, expect, type Page, test } from "@playwright/test";
import { caption, open, tolem } from "./support";

const longName = "Bořivoj z Lipé a Veliké Lhoty nad Sázavou";

// A first-level character (its sub-profession a row of dashes) with a long
// name, opened from the command line's file; the command line's text sheet
// of the same character.
async function openCharacter(page: Page, ...args: string[]): Promise<string> {
    const file = join(mkdtempSync(join(tmpdir(), "tolem-sheet-")), "postava.tolem");
    const character = ["generuj", "--semeno", "3", "--jmeno", longName, ...args];
    tolem(...character, "--vystup", file);
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: caption("Form2", "mnuOtevritPostavu"), exact: true }).click();
    await (await chooser).setFiles(file);
    await expect(page.locator("#sheet")).toBeVisible();
    return tolem(...character, "--format", "text");
}

const characters = [
    ["--rasa", "Trpaslík", "--povolani", "Válečník", "--uroven", "1"],
    ["--rasa", "Elf", "--povolani", "Kouzelník", "--uroven", "6"],
];

for (const args of characters) {
    test(`the sheet's groups and lines are the text sheet's: ${args.join(" ")}`, async ({ page }) => {
        await open(page);
        const text = await openCharacter(page, ...args);
        // Each group's lines: caption, value, unit and bonus, spaces collapsed.
        const wanted = text
            .trimEnd()
            .split("\n\n")
            .map((group) => group.split("\n").map((line) => line.trim().replace(/ {2,}/g, " ")));
        const shown = await page.locator("#sheet .group").evaluateAll((groups) =>
            groups.map((group) =>
                [...group.querySelectorAll(".row")].map((row) =>
                    [...row.querySelectorAll(".caption, .value, .unit, .bonus")]
                        .map((part) => part.textContent)
                        .filter((part) => part !== "")
                        .join(" "),
                ),
            ),
        );
        expect(shown).toEqual(wanted);
    });
}

interface Setting {
    name: string;
    context: BrowserContextOptions;
    rootFontSize?: string; // the system's text size, as the page's root font size
    columns: (count: number) => boolean;
}

const phone = { isMobile: true, hasTouch: true };
const settings: Setting[] = [
    { name: "phone", context: { viewport: { width: 360, height: 640 }, ...phone }, columns: (n) => n === 1 },
    { name: "tall phone", context: { viewport: { width: 412, height: 915 }, ...phone }, columns: (n) => n === 1 },
    { name: "150% text", context: { viewport: { width: 360, height: 640 }, ...phone }, rootFontSize: "150%", columns: (n) => n === 1 },
    { name: "200% text", context: { viewport: { width: 360, height: 640 }, ...phone }, rootFontSize: "200%", columns: (n) => n === 1 },
    // A 360 px phone at 2 device pixels a pixel, zoomed to 200%.
    { name: "200% zoom", context: { viewport: { width: 180, height: 320 }, deviceScaleFactor: 4, ...phone }, columns: (n) => n === 1 },
    { name: "landscape", context: { viewport: { width: 915, height: 412 }, ...phone }, columns: (n) => n >= 2 },
    { name: "desktop", context: { viewport: { width: 1280, height: 800 } }, columns: (n) => n >= 2 },
    { name: "desktop, 200% text", context: { viewport: { width: 1280, height: 800 } }, rootFontSize: "200%", columns: (n) => n >= 1 },
];

async function settingPage(browser: Browser, setting: Setting): Promise<Page> {
    const context = await browser.newContext({ ...setting.context, baseURL: test.info().project.use.baseURL });
    const page = await context.newPage();
    await open(page);
    if (setting.rootFontSize)
        await page.evaluate((size) => {
            document.documentElement.style.fontSize = size;
        }, setting.rootFontSize);
    return page;
}

// The page's own viewport settings: run once, not per project.
test.describe("at any size", () => {
    test.skip(({ isMobile }) => !isMobile, "the settings make their own viewports");

    for (const setting of settings) {
        test(`nothing overlaps, nothing is cut, nothing scrolls sideways: ${setting.name}`, async ({ browser }) => {
            const page = await settingPage(browser, setting);
            await openCharacter(page, ...characters[0]);
            const found = await page.evaluate(() => {
                const width = document.documentElement.clientWidth;
                const parts = [
                    ...document.querySelectorAll<HTMLElement>("#sheet .group > .row > *, #sheet .table-box, #sheet .actions button"),
                ];
                const boxes = parts.map((part) => ({ part, box: part.getBoundingClientRect() }));
                const named = (part: HTMLElement) => `${part.className || part.tagName} „${part.textContent?.slice(0, 30)}“`;
                const overlaps: string[] = [];
                for (let i = 0; i < boxes.length; ++i)
                    for (let j = i + 1; j < boxes.length; ++j) {
                        const [a, b] = [boxes[i].box, boxes[j].box];
                        const apart =
                            a.right <= b.left + 0.5 || b.right <= a.left + 0.5 || a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5;
                        if (!apart && !boxes[i].part.contains(boxes[j].part))
                            overlaps.push(`${named(boxes[i].part)} × ${named(boxes[j].part)}`);
                    }
                const outside = boxes.filter(({ box }) => box.left < -0.5 || box.right > width + 0.5).map(({ part }) => named(part));
                const cut = parts.filter((part) => part.scrollWidth > part.clientWidth + 1 && !part.matches(".table-box")).map(named);
                const columns = new Set(
                    [...document.querySelectorAll("#sheet .group")].map((group) => Math.round(group.getBoundingClientRect().left)),
                );
                return { overlaps, outside, cut, columns: columns.size, scrollWidth: document.scrollingElement!.scrollWidth, width };
            });
            expect(found.overlaps).toEqual([]);
            expect(found.outside).toEqual([]);
            expect(found.cut).toEqual([]);
            expect(found.scrollWidth).toBeLessThanOrEqual(found.width);
            expect(setting.columns(found.columns), `${found.columns} columns`).toBe(true);
            // At any text size a value stands beside its caption wherever both fit on the line.
            const under = await page.evaluate(() =>
                [...document.querySelectorAll<HTMLElement>("#sheet .group > .row")].flatMap((row) => {
                    const captionPart = row.querySelector(".caption");
                    const caption = captionPart?.getBoundingClientRect();
                    const shown = row.querySelector(".shown")?.getBoundingClientRect();
                    if (!captionPart || !caption || !shown || shown.top < caption.bottom) return [];
                    // The caption's own text, however wide its box was made.
                    const text = document.createRange();
                    text.selectNodeContents(captionPart);
                    const needed = text.getBoundingClientRect().width + Number.parseFloat(getComputedStyle(captionPart).paddingLeft);
                    const gap = Number.parseFloat(getComputedStyle(row).columnGap) || 0;
                    return needed + gap + shown.width <= row.parentElement!.clientWidth ? [row.textContent ?? ""] : [];
                }),
            );
            expect(under).toEqual([]);
            // The long name is there whole, and the experience table, one
            // profession at a time, keeps the page from scrolling sideways too.
            await expect(page.locator("#sheet").getByRole("textbox", { name: caption("Form2", "Text1"), exact: true })).toHaveText(
                longName,
            );
            await page.locator("#tabulka").scrollIntoViewIfNeeded();
            expect(await page.evaluate(() => document.scrollingElement!.scrollWidth <= document.documentElement.clientWidth)).toBe(true);
            await page.context().close();
        });
    }
});
