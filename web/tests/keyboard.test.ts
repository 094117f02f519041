// The whole flow and a tool with the keyboard alone, the focus visible at every step.
import { expect, type Page, test } from "@playwright/test";
import { caption, open, siteData } from "./support";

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
