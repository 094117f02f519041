// axe-core on every state of the flow and on the tools, in the light and the
// dark theme and at 200% text: no finding at any impact.
import AxeBuilder from "@axe-core/playwright";
import { expect, type Page, test } from "@playwright/test";
import { makeCharacter, open } from "./support";

async function expectNoViolation(page: Page, state: string): Promise<void> {
    const results = await new AxeBuilder({ page }).analyze();
    const found = results.violations.map(
        (violation) =>
            `${state}: ${violation.id} (${violation.impact}) at ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`,
    );
    expect(found).toEqual([]);
}

const settings: { name: string; colorScheme: "light" | "dark"; rootFontSize?: string }[] = [
    { name: "light", colorScheme: "light" },
    { name: "dark", colorScheme: "dark" },
    { name: "200% text", colorScheme: "light", rootFontSize: "200%" },
];

async function openIn(page: Page, setting: (typeof settings)[number]): Promise<void> {
    await page.emulateMedia({ colorScheme: setting.colorScheme });
    await open(page, "?semeno=4");
    if (setting.rootFontSize)
        await page.evaluate((size) => {
            document.documentElement.style.fontSize = size;
        }, setting.rootFontSize);
}

for (const setting of settings) {
    test(`every state of the flow: ${setting.name}`, async ({ page }) => {
        await openIn(page, setting);
        await expectNoViolation(page, "start");
        const form = page.locator("#run");
        await form.getByRole("button", { name: "Generuj", exact: true }).click();
        await expectNoViolation(page, "missing choice");
        await form.getByLabel("Rasa", { exact: true }).selectOption("Kroll");
        await form.getByLabel("Povolání", { exact: true }).selectOption("Zloděj");
        await form.getByLabel("Úroveň", { exact: true }).selectOption("6.úroveň");
        await form.getByRole("button", { name: "Generuj", exact: true }).click();
        await expectNoViolation(page, "sub-profession");
        await page.getByRole("button", { name: "Lupič" }).click();
        await expectNoViolation(page, "confirmation");
        await page.getByRole("button", { name: "Podívat" }).click();
        await expectNoViolation(page, "sheet");
    });

    test(`the tools with results: ${setting.name}`, async ({ page }) => {
        await openIn(page, setting);
        await page.getByRole("button", { name: "Hoď si 6k" }).click();
        await page.getByLabel("Hod podle zápisu").fill("0k6");
        await page.getByRole("button", { name: "Hoď", exact: true }).click();
        await page.getByLabel("Životaschopnost", { exact: true }).fill("2,5");
        await page.locator("#zivoty").getByRole("button", { name: "Generuj" }).click();
        await page.getByLabel("Povolání v tabulce").selectOption("Hraničář");
        await expectNoViolation(page, "tools");
    });

    test(`the share panel and the party: ${setting.name}`, async ({ page }) => {
        await openIn(page, setting);
        await makeCharacter(page, { name: "Bořek", race: "Hobit", profession: "Hraničář", level: "1.úroveň" });
        await page.getByRole("button", { name: "Sdílet", exact: true }).click();
        await expect(page.locator(".qr-code")).toBeVisible();
        await expectNoViolation(page, "share");
        for (const _ of [1, 2]) await page.getByRole("button", { name: "Přidat do družiny" }).click();
        await expectNoViolation(page, "party, asked about the same character");
        await page.getByRole("button", { name: "Přidat jako novou", exact: true }).click();
        await page.getByRole("button", { name: "Odebrat Bořek" }).first().click();
        await expectNoViolation(page, "party, a member removed");
    });
}
