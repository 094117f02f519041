// Nothing lost: the phone's Back closes a view of the flow back to the filled
// inputs, Zpět keeps the character at hand, and a reload or a new visit finds
// the inputs and the character where they were.
import { expect, type Page, test } from "@playwright/test";
import { caption, characterFile, type Input, makeCharacter, open, siteData } from "./support";

const sixth: Input = { name: "Ája", race: "Elf", profession: "Kouzelník", level: "6.úroveň", subprofession: "Mág" };
const first: Input = { name: "Bořek", race: "Trpaslík", profession: "Válečník", level: "1.úroveň" };

async function fill(page: Page, input: Input): Promise<void> {
    const form = page.locator("#run");
    await form.getByLabel(caption("Form1", "Text1"), { exact: true }).fill(input.name);
    await form.getByLabel(caption("Form1", "Combo1"), { exact: true }).selectOption(input.race);
    await form.getByLabel(caption("Form1", "Combo2"), { exact: true }).selectOption(input.profession);
    await form.getByLabel(caption("Form1", "Combo3"), { exact: true }).selectOption(input.level);
}

async function expectInputs(page: Page, input: Input): Promise<void> {
    const form = page.locator("#run");
    await expect(form.getByLabel(caption("Form1", "Text1"), { exact: true })).toHaveValue(input.name);
    await expect(form.getByLabel(caption("Form1", "Combo1"), { exact: true })).toHaveValue(input.race);
    await expect(form.getByLabel(caption("Form1", "Combo2"), { exact: true })).toHaveValue(input.profession);
    await expect(form.getByLabel(caption("Form1", "Combo3"), { exact: true })).toHaveValue(input.level);
}

const generuj = (page: Page) => page.locator("#run").getByRole("button", { name: caption("Form1", "Command1"), exact: true });
const showAgain = (page: Page) => page.getByRole("button", { name: "Ukázat postavu", exact: true });

const views: { view: string; input: Input; reach: (page: Page) => Promise<void>; shown: (page: Page) => ReturnType<Page["locator"]> }[] = [
    {
        view: "the sub-profession window",
        input: sixth,
        reach: (page) => generuj(page).click(),
        shown: (page) => page.getByRole("region", { name: siteData.windows.Form4.title }),
    },
    {
        view: "the confirmation",
        input: first,
        reach: (page) => generuj(page).click(),
        shown: (page) => page.getByRole("region", { name: caption("Form7", "Label1") }),
    },
    {
        view: "the sheet",
        input: sixth,
        reach: (page) => makeCharacter(page, sixth),
        shown: (page) => page.locator("#sheet"),
    },
];

for (const { view, input, reach, shown } of views) {
    test(`Back on ${view} returns to the filled inputs, not away from the page`, async ({ page }) => {
        await page.goto("about:blank");
        await open(page, "?semeno=5");
        const address = page.url();
        await fill(page, input);
        await reach(page);
        await expect(shown(page)).toBeVisible();
        await page.goBack();
        await expect(shown(page)).toHaveCount(0);
        expect(page.url()).toBe(address);
        await expectInputs(page, input);
        await expect(generuj(page)).toBeFocused();
    });
}

test("Zpět keeps the character at hand, and Forward or Ukázat postavu shows it again", async ({ page }) => {
    await open(page, "?semeno=5");
    await expect(showAgain(page)).toBeHidden();
    await makeCharacter(page, first);
    const made = await characterFile(page);
    await expect(showAgain(page)).toBeHidden();
    await page
        .locator("#sheet")
        .getByRole("button", { name: caption("Form2", "mnuZpet"), exact: true })
        .click();
    await expect(page.locator("#sheet")).toHaveCount(0);
    await expectInputs(page, first);

    await page.goForward();
    expect(await characterFile(page)).toBe(made);
    await page.goBack();
    await showAgain(page).click();
    await expect(page.getByRole("heading", { name: siteData.windows.Form2.title })).toBeFocused();
    expect(await characterFile(page)).toBe(made);
});

test("a reload shows the same sheet and inputs; a new visit has them at hand", async ({ page, context }) => {
    await open(page, "?semeno=6");
    await makeCharacter(page, sixth);
    const made = await characterFile(page);
    await page.reload();
    await expect(page.locator("body[data-ready]")).toBeAttached();
    expect(await characterFile(page)).toBe(made);
    await expectInputs(page, sixth);

    // Inputs changed but not yet generated survive too.
    await page.goBack();
    await fill(page, first);
    const later = await context.newPage();
    await open(later);
    await expectInputs(later, first);
    await expect(later.locator("#sheet")).toHaveCount(0);
    await showAgain(later).click();
    expect(await characterFile(later)).toBe(made);
});

test("a kept entry the page cannot use is ignored", async ({ page }) => {
    for (const entry of ["{", '{"inputs":{"name":1},"character":{"fields":[]}}', "null"]) {
        await page.goto("about:blank");
        await open(page);
        await page.evaluate((text) => localStorage.setItem("tolem-stav", text), entry);
        await page.reload();
        await expect(page.locator("body[data-ready]")).toBeAttached();
        await expect(showAgain(page)).toBeHidden();
        await expect(page.locator("#run").getByLabel(caption("Form1", "Combo1"), { exact: true })).toHaveValue("");
    }
});

// Kept by an older page or damaged: a character one field short or over is
// not shown, while the inputs kept beside it still are.
for (const [what, delta] of [
    ["a field short", -1],
    ["a field over", 1],
] as const) {
    test(`a kept character ${what} is ignored`, async ({ page }) => {
        await open(page, "?semeno=6");
        await makeCharacter(page, first);
        await page.evaluate((delta) => {
            const kept = JSON.parse(localStorage.getItem("tolem-stav") ?? "null");
            const fields: string[] = kept.character.fields;
            kept.character.fields = delta < 0 ? fields.slice(0, delta) : [...fields, ""];
            localStorage.setItem("tolem-stav", JSON.stringify(kept));
        }, delta);
        await page.reload();
        await expect(page.locator("body[data-ready]")).toBeAttached();
        await expectInputs(page, first);
        await expect(page.locator("#sheet")).toHaveCount(0);
        await expect(showAgain(page)).toBeHidden();
    });
}
