// The party: each member's values and sheet, its Životy and note in play kept
// across a reload with the network off, removed and brought back, saved as one
// party file that opens again (a party of one too, merged into a party shown),
// a character already there updated on a question, printed one sheet a page
// and as the command line's one-page summary.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, type Page, test } from "@playwright/test";
import { caption, characterFile, expectPhoneFriendly, inTemporaryFolder, makeCharacter, open, siteData, tolem } from "./support";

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

const rows = (page: Page) => page.locator("#druzina tbody.member");
const names = (page: Page) => page.locator("#druzina tbody th");
const lifeBox = (page: Page, name: string) => page.getByRole("textbox", { name: `Životy ${name}:` });
const noteBox = (page: Page, name: string) => page.getByRole("textbox", { name: `Poznámka k ${name}` });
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

test("a member shows the sheet's values and opens its member", async ({ page }) => {
    await open(page, "?semeno=5");
    const files = await gather(page);
    await expect(rows(page)).toHaveCount(members.length);
    // Each column as the sheet has it, Životy as now / most; the rest among the first member's details.
    const sheet = JSON.parse(files[0] ?? "").postava as Record<FieldName, string>;
    const shown = ({ field, bonus }: (typeof siteData.partyColumns)[number]) =>
        field === "Zivoty" ? `−+/ ${sheet.Zivoty}` : bonus ? `${sheet[field]} / ${sheet[bonus]}` : sheet[field];
    const first = rows(page).first().locator("tr").first();
    await expect(first.locator("th, td")).toHaveText(siteData.partyColumns.filter((column) => column.inRow).map(shown));
    await expect(lifeBox(page, members[0]?.name ?? "")).toHaveValue(sheet.Zivoty);
    const details = siteData.partyColumns.filter((column) => !column.inRow);
    await expect(rows(page).first().locator(".more dt")).toHaveText(details.map((column) => column.name));
    await expect(rows(page).first().locator(".more dd")).toHaveText(details.map(shown));
    await page.getByRole("button", { name: `Otevřít ${members[2]?.name}` }).click();
    expect(await characterFile(page)).toBe(files[2]);
});

// Every column in view without sideways scrolling: a row a member on a laptop,
// a card a member on a phone, at larger text too.
for (const textSize of ["100%", "150%", "200%"]) {
    test(`every value of a member is on screen, text at ${textSize}`, async ({ page }) => {
        await open(page, "?semeno=5");
        await gather(page);
        await page.evaluate((size) => {
            document.documentElement.style.fontSize = size;
        }, textSize);
        await expectPhoneFriendly(page);
        const width = await page.evaluate(() => window.innerWidth);
        for (const cell of await rows(page).first().locator("tr").first().locator("th, td").all()) {
            const box = await cell.boundingBox();
            expect(box, (await cell.textContent()) ?? "").not.toBeNull();
            expect(box!.x).toBeGreaterThanOrEqual(0);
            expect(box!.x + box!.width).toBeLessThanOrEqual(width);
            await expect(cell).toBeVisible();
        }
        // As a table, each heading sits over its column, text left and numbers right.
        const heads = page.locator("#druzina thead th");
        if ((await page.locator("#druzina table").evaluate((table) => getComputedStyle(table).display)) !== "table") return;
        const cells = rows(page).first().locator("tr").first().locator("th, td");
        for (const [i, head] of (await heads.all()).entries()) {
            const [h, c] = [await head.boundingBox(), await cells.nth(i).boundingBox()];
            expect(Math.abs(h!.x - c!.x), (await head.textContent()) ?? "").toBeLessThan(1);
            const align = await cells.nth(i).evaluate((cell) => getComputedStyle(cell).textAlign);
            const column = siteData.partyColumns.filter(({ inRow }) => inRow)[i];
            expect(align).toBe(column?.words ? "left" : "right");
            await expect(head).toHaveAccessibleName(column?.name ?? "");
        }
    });
}

test("Životy and notes change in play and survive a reload with the network off", async ({ page, context }) => {
    await open(page, "?semeno=5");
    await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
    });
    const files = await gather(page);
    const [ája, bořek] = [members[0]?.name ?? "", members[1]?.name ?? ""];
    const most = Number(JSON.parse(files[1] ?? "").postava.Zivoty);
    // − and + by one, a typed change by that much, a bare number sets, always within 0 … most.
    const steps: [string, number][] = [
        ["−", most - 1],
        ["−", most - 2],
        ["+", most - 1],
        ["+5", most],
        ["−3", most - 3],
        ["-99", 0],
        [" 2 ", 2],
        ["999", most],
        ["tři", most],
    ];
    for (const [step, expected] of steps) {
        if (step === "−" || step === "+")
            await page.getByRole("button", { name: `${step === "+" ? "Přidat" : "Ubrat"} život: ${bořek}` }).click();
        else {
            await lifeBox(page, bořek).fill(step);
            await lifeBox(page, bořek).press("Enter");
        }
        await expect(lifeBox(page, bořek), step).toHaveValue(String(expected));
    }
    await expect(page.locator("#party-note")).toContainText("nejsou Životy");
    await lifeBox(page, bořek).fill("-4");
    await lifeBox(page, bořek).press("Enter");
    await noteBox(page, ája).fill("Otrávená, léčit do rána");
    await context.setOffline(true);
    await page.reload();
    await expect(page.locator("body[data-ready]")).toBeAttached();
    await expect(lifeBox(page, bořek)).toHaveValue(String(most - 4));
    await expect(noteBox(page, ája)).toHaveValue("Otrávená, léčit do rána");
    await context.setOffline(false);

    // The saved party carries them; its characters carry no play state.
    await inTemporaryFolder(async (folder) => {
        const saved = JSON.parse(readFileSync(await saveParty(page, folder), "utf8"));
        expect(saved.verze).toBe(2);
        expect(saved.clenove.map(({ zivoty, poznamka }: { zivoty: number; poznamka: string }) => [zivoty, poznamka])).toEqual([
            [Number(JSON.parse(files[0] ?? "").postava.Zivoty), "Otrávená, léčit do rána"],
            [most - 4, ""],
            [Number(JSON.parse(files[2] ?? "").postava.Zivoty), ""],
        ]);
        expect(saved.postavy.map((one: unknown) => JSON.stringify(one))).toEqual(files);
    });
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

// Made again, the same name, race and profession are the same character: the
// game master is asked, and an update keeps the member's id, wounds and note.
test("adding a character already in the party asks whether to update it", async ({ page }) => {
    await open(page, "?semeno=5");
    const [ája] = members;
    if (!ája) throw new Error("no member");
    await gather(page);
    await page.getByRole("button", { name: `Ubrat život: ${ája.name}` }).click();
    await noteBox(page, ája.name).fill("Bez kouzel");
    const before = Number(await lifeBox(page, ája.name).inputValue());
    const id = () => page.evaluate(() => (JSON.parse(localStorage.getItem("tolem-druzina") ?? "[]") as { id: string }[])[0]?.id);
    const kept = await id();

    await makeCharacter(page, { ...ája, level: "1.úroveň", subprofession: undefined });
    const again = await characterFile(page);
    await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
    await expect(page.locator("#druzina .question")).toContainText(`${ája.name} už v družině je`);
    await expect(page.getByRole("button", { name: "Aktualizovat", exact: true })).toBeFocused();
    await page.getByRole("button", { name: "Aktualizovat", exact: true }).click();
    await expect(names(page)).toHaveText(members.map(({ name }) => name));
    const most = Number(JSON.parse(again).postava.Zivoty);
    await expect(lifeBox(page, ája.name)).toHaveValue(String(Math.min(before, most)));
    await expect(noteBox(page, ája.name)).toHaveValue("Bez kouzel");
    expect(await id()).toBe(kept);
    await page.getByRole("button", { name: `Otevřít ${ája.name}` }).click();
    expect(await characterFile(page)).toBe(again);

    // Asked again: added as a new member, unhurt and without a note.
    await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
    await page.getByRole("button", { name: "Přidat jako novou", exact: true }).click();
    await expect(names(page)).toHaveText([...members.map(({ name }) => name), ája.name]);
    await expect(noteBox(page, ája.name).last()).toHaveValue("");
});

// A party file of Bořek and Cilka made again with other values (Bořek now
// of the sixth level), and Dana; their compact lines.
function partyAgain(file: string, folder: string): string[] {
    const made = [
        ["Trpaslík", "Válečník", "6", "Bořek"],
        ["Hobit", "Zloděj", "1", "Cilka"],
        ["Člověk", "Hraničář", "1", "Dana"],
    ].map(([race = "", profession = "", level = "", name = ""]) => {
        const one = join(folder, `${name}.tolem`);
        tolem("generuj", "--semeno", "9", "--rasa", race, "--povolani", profession, "--uroven", level, "--jmeno", name, "--vystup", one);
        return tolem("export", one).trim();
    });
    writeFileSync(file, `{"format":"tolem-druzina","postavy":[${made.join(",")}],"verze":1}`);
    return made;
}

// A party file opened over a party asks once: replace it, or add to it; the
// same characters among those added are asked about once for all.
test("a party file opened over a party replaces it or merges into it", async ({ page }) => {
    await inTemporaryFolder(async (folder) => {
        const file = join(folder, "druzina.tolem");
        const [bořekAgain] = partyAgain(file, folder);
        await open(page, "?semeno=5");
        await gather(page);
        await page.getByRole("button", { name: `Ubrat život: ${members[1]?.name}` }).click();
        const wounded = await lifeBox(page, members[1]?.name ?? "").inputValue();
        await noteBox(page, members[2]?.name ?? "").fill("Dluží 5 zl");
        const question = page.locator("#druzina .question");

        await openFile(page, file);
        await expect(question).toContainText("druzina.tolem (3)");
        await page.getByRole("button", { name: "Přidat", exact: true }).click();
        await expect(question).toContainText("Tyto postavy už v družině jsou: Bořek, Cilka");
        await page.getByRole("button", { name: "Aktualizovat je", exact: true }).click();
        await expect(names(page)).toHaveText([...members.map(({ name }) => name), "Dana"]);
        await expect(page.locator("#party-note")).toContainText("přidáno 1, aktualizováno 2");
        // Bořek is now of the sixth level: his wound is kept, Cilka's note too.
        await expect(lifeBox(page, "Bořek")).toHaveValue(wounded);
        await expect(noteBox(page, "Cilka")).toHaveValue("Dluží 5 zl");
        await expect(rows(page).nth(1).locator("td").nth(2)).toHaveText(JSON.parse(bořekAgain ?? "").postava.Uroven);

        // Added as new ones they come twice; Vrátit takes the whole opening back.
        await openFile(page, file);
        await page.getByRole("button", { name: "Přidat", exact: true }).click();
        await page.getByRole("button", { name: "Přidat jako nové", exact: true }).click();
        await expect(rows(page)).toHaveCount(7);
        await page.locator("#party-note").getByRole("button", { name: "Vrátit" }).click();
        await expect(rows(page)).toHaveCount(4);

        await openFile(page, file);
        await page.getByRole("button", { name: "Nahradit", exact: true }).click();
        await expect(names(page)).toHaveText(["Bořek", "Cilka", "Dana"]);
        await expect(noteBox(page, "Cilka")).toHaveValue("");
    });
});

// "Tisk přehledu družiny" prints what `tolem export --prehled` prints: the same
// words in the same order, on as many pages (nine members: two).
test("Tisk přehledu družiny prints the command line's summary", async ({ page }) => {
    await inTemporaryFolder(async (folder) => {
        const file = join(folder, "druzina.tolem");
        tolem("generuj", "--semeno", "4", "--pocet", "9", "--rasa", "Elf", "--povolani", "Kouzelník", "--uroven", "6", "--vystup", file);
        await open(page);
        await openFile(page, file);
        await expect(rows(page)).toHaveCount(9);
        await rows(page)
            .first()
            .getByRole("button", { name: /^Ubrat život/ })
            .click();
        await rows(page)
            .nth(1)
            .getByRole("textbox", { name: /^Poznámka/ })
            .fill(`Otráven šípem; léčit do rána. ${"Velmi dlouhá poznámka ".repeat(20)}`);
        const saved = await saveParty(page, folder);

        await page.evaluate(() => {
            window.print = () => undefined;
        });
        await page.getByRole("button", { name: "Tisk přehledu družiny" }).click();
        const pagePdf = join(folder, "page.pdf");
        const cliPdf = join(folder, "cli.pdf");
        await page.pdf({ path: pagePdf, preferCSSPageSize: true });
        tolem("export", saved, "--prehled", "--vystup", cliPdf);
        const pages = (pdf: string) => execFileSync("pdfinfo", [pdf], { encoding: "utf8" }).match(/^Pages:\s+(\d+)$/m)?.[1];
        const words = (pdf: string) => execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" }).split(/\s+/).filter(Boolean);
        expect(pages(pagePdf)).toBe("2");
        expect(pages(pagePdf)).toBe(pages(cliPdf));
        expect(words(pagePdf)).toEqual(words(cliPdf));
        expect(words(pagePdf)).toContain("Otráven");
    });
});
