// axe-core on every state of the flow and on the tools: nothing serious or critical.
import AxeBuilder from "@axe-core/playwright";
import { expect, type Page, test } from "@playwright/test";
import { makeCharacter, open } from "./support";

async function expectNoSeriousViolation(page: Page, state: string): Promise<void> {
    const results = await new AxeBuilder({ page }).analyze();
    const serious = results.violations
        .filter((violation) => violation.impact === "serious" || violation.impact === "critical")
        .map((violation) => `${state}: ${violation.id} at ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`);
    expect(serious).toEqual([]);
}

test("every state of the flow", async ({ page }) => {
    await open(page, "?semeno=4");
    await expectNoSeriousViolation(page, "start");
    const form = page.locator("#run");
    await form.getByRole("button", { name: "Generuj", exact: true }).click();
    await expectNoSeriousViolation(page, "missing choice");
    await form.getByLabel("Rasa", { exact: true }).selectOption("Kroll");
    await form.getByLabel("Povolání", { exact: true }).selectOption("Zloděj");
    await form.getByLabel("Úroveň", { exact: true }).selectOption("6.úroveň");
    await form.getByRole("button", { name: "Generuj", exact: true }).click();
    await expectNoSeriousViolation(page, "sub-profession");
    await page.getByRole("button", { name: "Lupič" }).click();
    await expectNoSeriousViolation(page, "confirmation");
    await page.getByRole("button", { name: "Podívat" }).click();
    await expectNoSeriousViolation(page, "sheet");
});

test("the tools with results", async ({ page }) => {
    await open(page, "?semeno=4");
    await page.getByRole("button", { name: "Hoď si 6k" }).click();
    await page.getByLabel("Hod podle zápisu").fill("0k6");
    await page.getByRole("button", { name: "Hoď", exact: true }).click();
    await page.getByLabel("Životaschopnost", { exact: true }).fill("2,5");
    await page.locator("#zivoty").getByRole("button", { name: "Generuj" }).click();
    await expectNoSeriousViolation(page, "tools");
});

test("the share panel and the party", async ({ page }) => {
    await open(page, "?semeno=4");
    await makeCharacter(page, { name: "Bořek", race: "Hobit", profession: "Hraničář", level: "1.úroveň" });
    await page.getByRole("button", { name: "Sdílet", exact: true }).click();
    await expect(page.locator(".qr-code")).toBeVisible();
    await expectNoSeriousViolation(page, "share");
    for (const _ of [1, 2]) await page.getByRole("button", { name: "Přidat do družiny" }).click();
    await page.getByRole("button", { name: "Odebrat Bořek" }).first().click();
    await expectNoSeriousViolation(page, "party, a member removed");
});
