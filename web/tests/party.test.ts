// The party: each member's row and sheet, kept across a reload with the
// network off, removed and brought back, saved as one party file that opens
// again (a party of one too), and printed one sheet a page.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect, type Page, test } from "@playwright/test";
import { caption, characterFile, expectPhoneFriendly, inTemporaryFolder, makeCharacter, open, tolem } from "./support";

const members = [
    { name: "Ája <i>z Lesa</i>", race: "Elf", profession: "Kouzelník", level: "6.úroveň", subprofession: "Mág" },
    { name: "Bořek", race: "Trpaslík", profession: "Válečník", level: "1.úroveň" },
    { name: "Cilka", race: "Hobit", profession: "Zloděj", level: "6.úroveň", subprofession: "Lupič" },
];

// Makes each member and adds it; their files in the party's order.
async function gather(page: Page): Promise<string[]> {
    const files: string[] = [];
    for (const member of members) {
        await makeCharacter(page, member);
        files.push(await characterFile(page));
        await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
    }
    return files;
}

const rows = (page: Page) => page.locator("#druzina tbody tr");
const remove = (page: Page, name: string) => page.getByRole("button", { name: `Odebrat ${name}` }).click();

// Saves the party through Uložit družinu into `folder`; the file's path.
async function saveParty(page: Page, folder: string): Promise<string> {
    const download = page.waitForEvent("download");
    await page.getByRole("button", { name: "Uložit družinu" }).click();
    const saved = join(folder, (await download).suggestedFilename());
    await (await download).saveAs(saved);
    return saved;
}

async function openFile(page: Page, path: string): Promise<void> {
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: caption("Form2", "mnuOtevritPostavu"), exact: true }).click();
    await (await chooser).setFiles(path);
}

test("a row shows the sheet's values and opens its member", async ({ page }) => {
    await open(page, "?semeno=5");
    const files = await gather(page);
    await expect(rows(page)).toHaveCount(members.length);
    await page.getByRole("button", { name: "Sdílet", exact: true }).click();
    await expectPhoneFriendly(page);
    // A row: name, race, profession, level, Životy, OČ and the five attributes, as the sheet has them.
    const sheet = JSON.parse(files[0] ?? "").postava as Record<string, string>;
    const wanted = ["Jmeno", "Rasa", "Povolani", "Uroven", "Zivoty", "OC", "Sila", "Obratnost", "Odolnost", "Inteligence", "Charisma"];
    await expect(rows(page).first().locator("th, td")).toHaveText([...wanted.map((key) => sheet[key] ?? ""), /Otevřít/]);
    await page.getByRole("button", { name: `Otevřít ${members[2]?.name}` }).click();
    expect(await characterFile(page)).toBe(files[2]);
});

test("the party is kept across a reload with the network off", async ({ page, context }) => {
    await open(page, "?semeno=5");
    await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
    });
    const files = await gather(page);
    await context.setOffline(true);
    await page.reload();
    await expect(page.locator("body[data-ready]")).toBeAttached();
    await expect(rows(page)).toHaveCount(members.length);
    await page.getByRole("button", { name: `Otevřít ${members[1]?.name}` }).click();
    expect(await characterFile(page)).toBe(files[1]);
});

test("Odebrat removes a member and Vrátit brings it back in its place", async ({ page }) => {
    await open(page, "?semeno=5");
    await gather(page);
    await remove(page, members[0]?.name ?? "");
    await expect(rows(page)).toHaveCount(members.length - 1);
    await page.locator("#party-note").getByRole("button", { name: "Vrátit" }).click();
    await expect(rows(page)).toHaveCount(members.length);
    await expect(rows(page).first().locator("th")).toHaveText(members[0]?.name ?? "");
});

test("the saved party is read by the command line and reopens as the party", async ({ page }) => {
    await open(page, "?semeno=5");
    const files = await gather(page);
    await inTemporaryFolder(async (folder) => {
        const saved = await saveParty(page, folder);
        const exported = join(folder, "druzina.json");
        tolem("export", saved, "--vystup", exported);
        expect(readFileSync(exported, "utf8")).toContain(members[2]?.name);

        for (const member of members) await remove(page, member.name);
        await expect(page.locator("#druzina")).toBeHidden();
        await openFile(page, saved);
        await expect(rows(page)).toHaveCount(members.length);
        await page.getByRole("button", { name: `Otevřít ${members[2]?.name}` }).click();
        expect(await characterFile(page)).toBe(files[2]);
    });
});

// A party file holding one character is still a party: it reopens as its list,
// not as the character's sheet.
test("a party of one reopens as a party", async ({ page }) => {
    await open(page, "?semeno=7");
    const [one] = members;
    if (!one) throw new Error("no member");
    await makeCharacter(page, one);
    await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
    await inTemporaryFolder(async (folder) => {
        const saved = await saveParty(page, folder);
        await remove(page, one.name);
        await expect(page.locator("#druzina")).toBeHidden();
        await openFile(page, saved);
        await expect(rows(page)).toHaveCount(1);
        await expect(rows(page).first().locator("th")).toHaveText(one.name);
    });
});

test("Tisk družiny prints every sheet, one a page", async ({ page }) => {
    await open(page, "?semeno=6");
    await gather(page);
    // The test takes the document as the print dialog would have it.
    await page.evaluate(() => {
        window.print = () => undefined;
    });
    await page.getByRole("button", { name: "Tisk družiny" }).click();
    await inTemporaryFolder(async (folder) => {
        const pdf = join(folder, "druzina.pdf");
        await page.pdf({ path: pdf, preferCSSPageSize: true });
        const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
        expect(info).toMatch(new RegExp(`^Pages:\\s+${members.length}$`, "m"));
        for (const [i, member] of members.entries()) {
            const text = execFileSync("pdftotext", ["-f", `${i + 1}`, "-l", `${i + 1}`, pdf, "-"], { encoding: "utf8" });
            expect(text).toContain(member.name);
        }
    });
});
