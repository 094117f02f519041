// The whole flow and a tool with the keyboard alone, the focus visible at every step.
import { expect, type Page, test } from "@playwright/test";
import { caption, makeCharacter, open, siteData } from "./support";

async function focusedId(page: Page): Promise<string> {
    return page.evaluate(() => document.activeElement?.id ?? "");
}

// The focused control shows a ring of at least 2 px.
async function expectVisibleFocus(page: Page): Promise<void> {
    const ring = await page.evaluate(() => {
        const style = getComputedStyle(document.activeElement!);
        return { style: style.outlineStyle, width: parseFloat(style.outlineWidth) };
    });
    expect(ring.style).not.toBe("none");
    expect(ring.width).toBeGreaterThanOrEqual(2);
}

async function tab(page: Page, key = "Tab"): Promise<void> {
    await page.keyboard.press(key);
    await expectVisibleFocus(page);
}

async function tabTo(page: Page, id: string): Promise<void> {
    for (let i = 0; i < 30 && (await focusedId(page)) !== id; ++i) await tab(page);
    expect(await focusedId(page)).toBe(id);
}

// A closed list takes arrow keys: from its placeholder to option `index` (1 is the first).
async function choose(page: Page, index: number): Promise<void> {
    for (let i = 0; i < index; ++i) await page.keyboard.press("ArrowDown");
}

test("a sixth-level character from start to sheet and back by keyboard", async ({ page }) => {
    await open(page, "?semeno=8");
    await tabTo(page, "jmeno");
    await page.keyboard.press("ControlOrMeta+A");
    await page.keyboard.type("Květa");
    await tab(page);
    await choose(page, 5); // Člověk
    await tab(page);
    await choose(page, 2); // Hraničář
    await tab(page);
    await choose(page, 2); // 6.úroveň
    await tab(page);
    await expect(page.getByRole("button", { name: "Generuj", exact: true }).first()).toBeFocused();
    await page.keyboard.press("Enter");

    await expect(page.getByRole("button", { name: "Druid", exact: true })).toBeFocused();
    await tab(page);
    await expect(page.getByRole("button", { name: "Chodec", exact: true })).toBeFocused();
    await page.keyboard.press("Enter");
    await expect(page.getByRole("button", { name: caption("Form7", "Command1"), exact: true })).toBeFocused();
    await expectVisibleFocus(page);
    await page.keyboard.press("Enter");

    const sheet = page.locator("#sheet");
    await expect(sheet.getByRole("heading", { name: siteData.windows.Form2.title })).toBeFocused();
    await expect(sheet.getByRole("textbox", { name: "Jméno", exact: true })).toHaveText("Květa");
    await expect(sheet.getByRole("textbox", { name: "Rasa", exact: true })).toHaveText("Člověk");
    await expect(sheet.getByRole("textbox", { name: "Subpovolání", exact: true })).toHaveText("Chodec");
    await tab(page);
    await expect(sheet.getByRole("button", { name: caption("Form2", "mnuTisk"), exact: true })).toBeFocused();
    await tab(page);
    await expect(sheet.getByRole("button", { name: caption("Form2", "mnuZpet"), exact: true })).toBeFocused();
    await page.keyboard.press("Enter");
    await expect(page.getByRole("button", { name: "Generuj", exact: true }).first()).toBeFocused();
    await expect(sheet).toHaveCount(0);
});

test("the dice by keyboard, from the tools menu", async ({ page }) => {
    await open(page, "?semeno=8");
    const menu = page.getByRole("navigation", { name: caption("Form1", "mnuNastroje") });
    await menu.getByRole("link", { name: caption("Form1", "mnuKostka") }).focus();
    await expectVisibleFocus(page);
    await page.keyboard.press("Enter");
    await tab(page);
    const dice = page.getByRole("region", { name: siteData.windows.Form9.title });
    await expect(dice.getByRole("button", { name: caption("Form9", "Command1") })).toBeFocused();
    await page.keyboard.press("Enter");
    await expect(dice.getByRole("status", { name: caption("Form9", "Label1") })).toHaveText(/^k6 = [1-6]$/);
    await tab(page);
    await tab(page);
    await page.keyboard.press("ControlOrMeta+A");
    await page.keyboard.type("2k10+1");
    await page.keyboard.press("Enter");
    await expect(dice.getByRole("status", { name: caption("Form9", "Label1") })).toHaveText(/^2k10\+1 = \d+ \(\d+, \d+\)$/);
});

// The ring's contrast against what is behind it: the nearest ancestor's background.
function ringContrast(): { what: string; ratio: number } {
    const element = document.activeElement as HTMLElement;
    const rgb = (colour: string): number[] => (colour.match(/[\d.]+/g) ?? []).map(Number);
    const luminance = (colour: string): number => {
        const [r, g, b] = rgb(colour)
            .slice(0, 3)
            .map((c) => c / 255)
            .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    let behind = element.parentElement;
    while (behind && (rgb(getComputedStyle(behind).backgroundColor)[3] ?? 1) === 0) behind = behind.parentElement;
    const background = getComputedStyle(behind ?? document.documentElement).backgroundColor;
    const [a, b] = [luminance(getComputedStyle(element).outlineColor), luminance(background)];
    return {
        what: `${element.tagName} ${element.getAttribute("aria-label") ?? element.textContent?.slice(0, 30)}`,
        ratio: (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05),
    };
}

for (const colorScheme of ["light", "dark"] as const) {
    test(`every Tab stop's ring stands out 3:1, and the sheet's values are no stops: ${colorScheme}`, async ({ page }) => {
        await page.emulateMedia({ colorScheme });
        await open(page, "?semeno=8");
        await makeCharacter(page, { name: "Květa", race: "Elf", profession: "Zloděj", level: "1.úroveň" });
        await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
        // From the page's first stop, its skip link, to its last.
        await page.getByRole("link", { name: "Přeskočit na postavu" }).focus();
        const stops = [await page.evaluate(ringContrast)];
        for (let i = 0; i < 120; ++i) {
            await page.keyboard.press("Tab");
            if (await page.evaluate(() => document.activeElement === document.body)) break;
            stops.push(await page.evaluate(ringContrast));
        }
        expect(stops.filter(({ ratio }) => ratio < 3)).toEqual([]);
        expect(stops.filter(({ what }) => what.startsWith("SPAN"))).toEqual([]);
        // From the sheet's last button the next stop skips on; the party is a few Tabs away.
        const names = stops.map(({ what }) => what);
        const from = names.findIndex((what) => what.includes("Přidat do družiny"));
        expect(names[from + 1]).toContain("Přeskočit na družinu");
        expect(names.findIndex((what) => what.includes("Uložit družinu")) - from).toBeLessThanOrEqual(6);
    });
}

test("the sheet's skip links lead on to the party and the tools", async ({ page }) => {
    await open(page, "?semeno=8");
    await makeCharacter(page, { name: "Květa", race: "Elf", profession: "Zloděj", level: "1.úroveň" });
    await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
    for (const [skip, heading] of [
        ["Přeskočit na družinu", "Družina"],
        ["Přeskočit na nástroje", siteData.windows.Form9.title],
    ]) {
        await page.getByRole("button", { name: "Přidat do družiny", exact: true }).focus();
        await page.keyboard.press("Tab");
        if (skip.endsWith("nástroje")) await page.keyboard.press("Tab");
        await expect(page.getByRole("link", { name: skip })).toBeFocused();
        await expect(page.getByRole("link", { name: skip })).toBeInViewport();
        await page.keyboard.press("Enter");
        await expect(page.getByRole("heading", { name: heading, exact: true })).toBeFocused();
        await expect(page.getByRole("heading", { name: heading, exact: true })).toBeInViewport();
    }
});
