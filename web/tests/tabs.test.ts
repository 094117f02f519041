// Two tabs of the page in one browser: the party merges what each did, the
// kept character and inputs are the last change in either, and what cannot
// be read is set aside, offered as a file, never written over.
import { expect, type Page, test } from "@playwright/test";
import { caption, characterFile, makeCharacter, open } from "./support";

test.skip(({ isMobile }) => isMobile, "the storage is the browser's, not the screen's");

const rows = (page: Page) => page.locator("#druzina tbody th");
const ája = { name: "Ája", race: "Elf", profession: "Zloděj", level: "1.úroveň" };
const bořek = { name: "Bořek", race: "Trpaslík", profession: "Válečník", level: "1.úroveň" };

async function add(page: Page, input: typeof ája): Promise<void> {
    await makeCharacter(page, input);
    await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
}

test("the party: what each tab adds and removes is kept, in both tabs and after a reload", async ({ context }) => {
    const [a, b] = [await context.newPage(), await context.newPage()];
    await open(a, "?semeno=1");
    await open(b, "?semeno=2");
    await add(a, ája);
    await add(b, bořek);
    for (const page of [a, b]) await expect(rows(page)).toHaveText(["Ája", "Bořek"]);
    await a.reload();
    await expect(rows(a)).toHaveText(["Ája", "Bořek"]);

    // A removal in one tab, undone in the other's sight.
    await b.getByRole("button", { name: "Odebrat Ája" }).click();
    await expect(rows(a)).toHaveText(["Bořek"]);
    await add(a, { ...ája, name: "Cilka" });
    await b.locator("#party-note").getByRole("button", { name: "Vrátit" }).click();
    for (const page of [a, b]) await expect(rows(page)).toHaveText(["Ája", "Bořek", "Cilka"]);
    const ids = await a.evaluate(() => (JSON.parse(localStorage.getItem("tolem-druzina") ?? "[]") as { id: string }[]).map((m) => m.id));
    expect(new Set(ids).size).toBe(3);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{32}$/);
});

test("the party in play: Životy and notes changed in each tab are kept, in both tabs and after a reload", async ({ context }) => {
    const [a, b] = [await context.newPage(), await context.newPage()];
    await open(a, "?semeno=1");
    await open(b, "?semeno=2");
    await add(a, ája);
    await add(a, bořek);
    const life = (page: Page, name: string) => page.getByRole("textbox", { name: `Životy ${name}:` });
    const note = (page: Page, name: string) => page.getByRole("textbox", { name: `Poznámka k ${name}` });
    await expect(rows(b)).toHaveText(["Ája", "Bořek"]);
    const most = Number(await life(a, "Bořek").inputValue());
    // Each tab changes another member, then the same one: every change counts, from the latest value.
    await a.getByRole("button", { name: "Ubrat život: Bořek" }).click();
    await note(b, "Ája").fill("Hlídá tábor");
    await b.getByRole("button", { name: "Ubrat život: Bořek" }).click();
    for (const page of [a, b]) {
        await expect(life(page, "Bořek")).toHaveValue(String(most - 2));
        await expect(note(page, "Ája")).toHaveValue("Hlídá tábor");
    }
    await note(a, "Bořek").fill("Zraněn");
    await b.reload();
    await expect(life(b, "Bořek")).toHaveValue(String(most - 2));
    await expect(note(b, "Bořek")).toHaveValue("Zraněn");
    await expect(note(b, "Ája")).toHaveValue("Hlídá tábor");
});

// The kept character's sheet, whether the reload shows it already or not.
async function showCharacter(page: Page): Promise<void> {
    if ((await page.locator("#sheet").count()) === 0) await page.getByRole("button", { name: "Ukázat postavu", exact: true }).click();
    await expect(page.locator("#sheet")).toBeAttached();
}

test("the character: the last change in either tab is what a reload shows", async ({ context }) => {
    const [a, b] = [await context.newPage(), await context.newPage()];
    await open(a, "?semeno=1");
    await open(b, "?semeno=2");
    await makeCharacter(a, ája);
    const ájaFile = await characterFile(a);
    // B, opened before, changes only its inputs: A's newer character stays,
    // and B's inputs are the last change to the inputs.
    await b.locator("#run").getByLabel(caption("Form1", "Text1"), { exact: true }).fill("Dana");
    for (const page of [a, b]) {
        await page.reload();
        await expect(page.locator("body[data-ready]")).toBeAttached();
        await showCharacter(page);
        expect(await characterFile(page)).toBe(ájaFile);
        await expect(page.locator("#run").getByLabel(caption("Form1", "Text1"), { exact: true })).toHaveValue("Dana");
    }
    // Then B's character is the last change, in a new tab too.
    await makeCharacter(b, bořek);
    const c = await context.newPage();
    await open(c, "?semeno=3");
    await showCharacter(c);
    expect(await characterFile(c)).toBe(await characterFile(b));
});

const unreadable: { what: string; key: string; text: string; note: string; fileName: string }[] = [
    { what: "party", key: "tolem-druzina", text: '[{"id":', note: "#party-note", fileName: "tolem-druzina.json" },
    {
        what: "party of another shape",
        key: "tolem-druzina",
        text: '[{"id":"x","character":{}}]',
        note: "#party-note",
        fileName: "tolem-druzina.json",
    },
    { what: "character", key: "tolem-stav", text: '{"character":{"fields":["Ája"]}}', note: "#keep-note", fileName: "tolem-stav.json" },
];

for (const { what, key, text, note, fileName } of unreadable) {
    test(`an unreadable kept ${what} is set aside and offered, not overwritten`, async ({ page }) => {
        await page.goto("./");
        await page.evaluate(([k, t]) => localStorage.setItem(k, t), [key, text]);
        await open(page);
        const said = page.locator(note);
        await expect(said).toContainText("odložen");
        const downloading = page.waitForEvent("download");
        await said.getByRole("button", { name: "Stáhnout odložené" }).click();
        const download = await downloading;
        expect(download.suggestedFilename()).toBe(fileName);
        expect((await (await download.createReadStream()).toArray()).join("")).toBe(text);
        // Changes go on, and the set-aside text stays.
        await add(page, ája);
        const kept = await page.evaluate(
            (k) =>
                Object.keys(localStorage)
                    .filter((name) => name.startsWith(`${k}-odlozeno-`))
                    .map((name) => localStorage.getItem(name)),
            key,
        );
        expect(kept).toEqual([text]);
    });
}
