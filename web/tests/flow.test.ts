// The main window's flow on the page: Generuj, the sub-profession, Podívat,
// the sheet under the desktop's captions, and the ways back.
import { expect, test } from "@playwright/test";
import { caption, characterFile, expectPhoneFriendly, makeCharacter, open, siteData } from "./support";

const sheetTitle = siteData.windows.Form2.title;

// The file's key of each field, field 1 first.
const fieldKeys = (JSON.parse(JSON.stringify(siteData)) as { fieldNames: string[] }).fieldNames;

const characters = [
    { name: "Bořek", race: "Trpaslík", profession: "Válečník", level: "1.úroveň" },
    { name: "Ája", race: "Elf", profession: "Kouzelník", level: "6.úroveň", subprofession: "Mág" },
    { name: "Ája", race: "Elf", profession: "Kouzelník", level: "6.úroveň", subprofession: "Čaroděj" },
    { name: '<b>Zlá</b> "Ruka"', race: "Kudůk", profession: "Zloděj", level: "6.úroveň", subprofession: "Sicco" },
];

for (const input of characters) {
    test(`every value under its caption: ${input.race}, ${input.profession}, ${input.level} ${input.subprofession ?? ""}`, async ({
        page,
    }) => {
        await open(page, "?semeno=11");
        await makeCharacter(page, input);
        const file = JSON.parse(await characterFile(page)) as { postava: Record<string, string> };
        expect(file.postava.Jmeno).toBe(input.name);
        if (input.subprofession) expect(file.postava.Subpovolani).toBe(input.subprofession);
        const sheet = page.locator("#sheet");
        await expect(sheet.getByRole("textbox")).toHaveCount(fieldKeys.length);
        for (const [i, key] of fieldKeys.entries()) {
            const box = sheet.getByRole("textbox", { name: caption("Form2", `Text${i + 1}` as CaptionKeys["Form2"]), exact: true });
            await expect(box).toHaveText(file.postava[key] ?? "");
            await expect(box).not.toBeEditable();
        }
        await expect(sheet.getByRole("button", { name: caption("Form2", "mnuTisk"), exact: true })).toBeVisible();
        await expectPhoneFriendly(page);
    });
}

test("the sub-profession window offers the profession's two", async ({ page }) => {
    await open(page);
    const form = page.locator("#run");
    await form.getByLabel("Povolání", { exact: true }).selectOption("Alchymista");
    await form.getByLabel("Rasa", { exact: true }).selectOption("Hobit");
    await form.getByLabel("Úroveň", { exact: true }).selectOption("6.úroveň");
    await form.getByRole("button", { name: "Generuj", exact: true }).click();
    const choice = page.getByRole("region", { name: siteData.windows.Form4.title });
    await expect(choice.getByRole("button")).toHaveText(["Pyrofor", "Theurhg"]);
    await expect(choice.getByRole("button", { name: "Pyrofor" })).toBeFocused();
    await expectPhoneFriendly(page);
});

test("Zpět leaves the confirmation and the sheet for the main form", async ({ page }) => {
    await open(page);
    const input = { name: "Bořek", race: "Hobit", profession: "Hraničář", level: "1.úroveň" };
    const generuj = page.locator("#run").getByRole("button", { name: "Generuj", exact: true });

    await makeCharacter(page, input);
    await page
        .locator("#sheet")
        .getByRole("button", { name: caption("Form2", "mnuZpet"), exact: true })
        .click();
    await expect(page.locator("#sheet")).toHaveCount(0);
    await expect(generuj).toBeFocused();

    await generuj.click();
    const question = page.getByRole("region", { name: caption("Form7", "Label1") });
    await expect(question).toBeVisible();
    await expectPhoneFriendly(page);
    await question.getByRole("button", { name: caption("Form7", "Command2"), exact: true }).click();
    await expect(question).toHaveCount(0);
    await expect(generuj).toBeFocused();
});

test("Generuj without a choice says what is missing and makes nothing", async ({ page }) => {
    await open(page);
    const form = page.locator("#run");
    await form.getByLabel("Rasa", { exact: true }).selectOption("Elf");
    await form.getByRole("button", { name: "Generuj", exact: true }).click();
    await expect(page.getByRole("status").first()).toContainText("Zvolte");
    await expect(form.getByLabel("Povolání", { exact: true })).toBeFocused();
    await expect(page.locator("#flow")).toBeEmpty();
});

// Odd seeds are named shortened and isolated: the note stays short, in one
// direction, within the page's width.
const seeds: { what: string; seed: string; shown: RegExp }[] = [
    { what: "one past the largest", seed: "18446744073709551616", shown: /^18446744073709551616$/ },
    { what: "200 000 digits", seed: "9".repeat(200_000), shown: /^9{20}…9{10}$/ },
    { what: "a right-to-left override", seed: "\u202e12", shown: /^\\u202E12$/ },
    { what: "a long word", seed: "x".repeat(39), shown: /^x{39}$/ },
];

for (const { what, seed, shown } of seeds) {
    test(`a seed the command line refuses is said, ${what}, and the page still works`, async ({ page }) => {
        await open(page, `?semeno=${encodeURIComponent(seed)}`);
        const note = page.locator("#notice");
        await expect(note).toContainText("není celé číslo");
        expect(await note.evaluate((p) => p.textContent?.startsWith("Semeno „"))).toBe(true);
        await expect(note.locator("bdi")).toHaveText(shown);
        await expectPhoneFriendly(page);
        await makeCharacter(page, { name: "X", race: "Kroll", profession: "Válečník", level: "1.úroveň" });
        await expect(page.getByRole("heading", { name: sheetTitle })).toBeVisible();
    });
}

test("at 200 % zoom the page reflows into one column", async ({ page }, info) => {
    test.skip(info.project.name !== "desktop", "zoom is a desktop user's need");
    // 1280 × 800 at 200 % is 640 × 400 CSS pixels.
    await page.setViewportSize({ width: 640, height: 400 });
    await open(page, "?semeno=3");
    await expectPhoneFriendly(page);
    await makeCharacter(page, { name: "Bořek", race: "Barbar", profession: "Hraničář", level: "6.úroveň", subprofession: "Druid" });
    await expectPhoneFriendly(page);
});
