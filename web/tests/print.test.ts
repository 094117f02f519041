// The page's print is the desktop's page: every caption, value and line where
// the desktop's PDF of the same character has it, within 1 pt, on white.

import { join } from "node:path";
import { expect, type Page, test } from "@playwright/test";
import { differentPixels, type Line, lines, render, type Word, words } from "./pdf";
import { caption, inTemporaryFolder, makeCharacter, open, tolem } from "./support";

const characters = [
    ["--rasa", "Elf", "--povolani", "Kouzelník", "--uroven", "6", "--jmeno", "Ája <b>z Lesa</b>"],
    ["--rasa", "Trpaslík", "--povolani", "Válečník", "--uroven", "1", "--jmeno", "Bořek"],
];

for (const args of characters) {
    test(`the printed page is the desktop's: ${args.join(" ")}`, async ({ page }) => {
        await inTemporaryFolder(async (folder) => {
            const file = join(folder, "postava.tolem");
            const desktops = join(folder, "desktop.pdf");
            const pages = join(folder, "page.pdf");
            const withBackgrounds = join(folder, "page-backgrounds.pdf");
            tolem("generuj", "--semeno", "12", ...args, "--vystup", file);
            tolem("export", file, "--vystup", desktops);

            await open(page);
            const chooser = page.waitForEvent("filechooser");
            await page.getByRole("button", { name: caption("Form2", "mnuOtevritPostavu"), exact: true }).click();
            await (await chooser).setFiles(file);
            await expect(page.locator("#sheet")).toBeVisible();
            // The browser's defaults print no backgrounds; with them on, the page is the same.
            await page.pdf({ path: pages, preferCSSPageSize: true });
            await page.pdf({ path: withBackgrounds, preferCSSPageSize: true, printBackground: true });

            const wanted = words(desktops);
            const got = words(pages);
            expect(got.pages).toHaveLength(1);
            for (const [i, size] of got.pages[0].entries()) expect(Math.abs(size - wanted.pages[0][i])).toBeLessThanOrEqual(1);
            // Each of the desktop's words at its place, by the nearest one of the same text.
            const left = [...got.words];
            const distance = (a: number[], b: number[]) => Math.max(...a.map((v, k) => Math.abs(v - b[k])));
            const far: string[] = [];
            for (const word of wanted.words) {
                const same = left.filter((w) => w.text === word.text);
                const nearest = same.sort((a, b) => distance(a.box, word.box) - distance(b.box, word.box))[0];
                if (!nearest || distance(nearest.box, word.box) > 1)
                    far.push(
                        `${word.text} at ${word.box.join(" ")}: ${nearest ? nearest.box.map((v) => v.toFixed(2)).join(" ") : "missing"}`,
                    );
                if (nearest) left.splice(left.indexOf(nearest), 1);
            }
            expect(left.map((w) => w.text)).toEqual([]);
            expect(far).toEqual([]);

            // Each of the desktop's lines (the two weapon tables, the dashes) at
            // its place, and no other; the words are masked out of both pages.
            const masks = [...wanted.words, ...got.words];
            const printed = render(pages);
            const desktopLines = lines(render(desktops), masks);
            const pageLines = lines(printed, masks);
            expect(desktopLines.length).toBeGreaterThanOrEqual(20);
            const shown = (line: Line) =>
                `${line.across ? "—" : "|"} at ${line.at.toFixed(2)} from ${line.from.toFixed(2)} to ${line.to.toFixed(2)}`;
            const unmatched = [...pageLines];
            const missing: string[] = [];
            for (const line of desktopLines) {
                const match = unmatched.find(
                    (other) =>
                        other.across === line.across &&
                        Math.max(Math.abs(other.at - line.at), Math.abs(other.from - line.from), Math.abs(other.to - line.to)) <= 1,
                );
                if (match) unmatched.splice(unmatched.indexOf(match), 1);
                else missing.push(shown(line));
            }
            expect(missing).toEqual([]);
            expect(unmatched.map(shown)).toEqual([]);
            // On white: background graphics add nothing, no band of the screen's page colour.
            expect(differentPixels(printed, render(withBackgrounds))).toBe(0);
        });
    });
}

// The words of the page as printed now, which must be one page.
async function printedTexts(page: Page, pdf: string): Promise<string[]> {
    await page.pdf({ path: pdf, preferCSSPageSize: true });
    const printed = words(pdf);
    expect(printed.pages).toHaveLength(1);
    return printed.words.map((word) => word.text);
}

// Printing while a tool is in view: the sheet when a character is at hand,
// else the experience table, every profession's, on one page.
test("printed with a tool in view, the page gives the sheet or the experience table", async ({ page }) => {
    await inTemporaryFolder(async (folder) => {
        const tableLink = page.getByRole("link", { name: caption("Form1", "mnuTabulka"), exact: true });

        await open(page);
        const professions = await page.getByLabel("Povolání v tabulce").locator("option").allTextContents();
        expect(professions).toHaveLength(5);
        await tableLink.click();
        const tableTexts = await printedTexts(page, join(folder, "table.pdf"));
        for (const profession of professions) expect(tableTexts).toContain(profession);
        expect(tableTexts).not.toContain(caption("Form1", "Command1"));

        const file = join(folder, "postava.tolem");
        tolem(
            "generuj",
            "--semeno",
            "12",
            "--rasa",
            "Elf",
            "--povolani",
            "Hraničář",
            "--uroven",
            "1",
            "--jmeno",
            "Hedvika",
            "--vystup",
            file,
        );
        const chooser = page.waitForEvent("filechooser");
        await page.getByRole("button", { name: caption("Form2", "mnuOtevritPostavu"), exact: true }).click();
        await (await chooser).setFiles(file);
        await expect(page.locator("#sheet")).toBeVisible();
        await tableLink.click();
        const sheetTexts = await printedTexts(page, join(folder, "sheet.pdf"));
        expect(sheetTexts).toContain("Hedvika");
        for (const profession of professions.filter((name) => name !== "Hraničář")) expect(sheetTexts).not.toContain(profession);
    });
});

// A name too long for its box: the words between its caption and the next
// ones, right of it and above, are the whole name, and none covers another word.
function nameInItsBox(printed: Word[], name: string): void {
    const at = (control: CaptionKeys["Form2"]) => {
        const found = printed.find((word) => word.text === caption("Form2", control));
        if (!found) throw new Error(`${control} is not printed`);
        return found.box;
    };
    const [, , left] = at("Label1");
    const [right] = at("Label12");
    const [, below] = at("Label2");
    const between = printed.filter(({ box }) => box[0] > left && box[2] <= right && box[3] <= below);
    expect(between.map((word) => word.text).join("")).toBe(name.replaceAll(" ", ""));
    const covering = between.flatMap((word) =>
        printed
            .filter((other) => !between.includes(other))
            .filter(({ box }) => box[0] < word.box[2] && word.box[0] < box[2] && box[1] < word.box[3] && word.box[1] < box[3])
            .map((other) => `${word.text} covers ${other.text}`),
    );
    expect(covering).toEqual([]);
}

test("a long name prints whole inside its box, on the sheet and in the party's print", async ({ page }) => {
    const names = ["Jaroslava Šťovíčková z Dolní Vsi", "Bohumil Šťovíček Úlehla z Horní Dolní Lhoty nad Vltavou, ml.", "W".repeat(60)];
    await inTemporaryFolder(async (folder) => {
        await open(page, "?semeno=3");
        for (const [i, name] of names.entries()) {
            await makeCharacter(page, { name, race: "Trpaslík", profession: "Válečník", level: "1.úroveň" });
            const pdf = join(folder, `sheet-${i}.pdf`);
            await page.pdf({ path: pdf, preferCSSPageSize: true });
            nameInItsBox(words(pdf).words, name);
            await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
        }
        // A name of one long word in the party does not widen the page either.
        expect(await page.evaluate(() => document.scrollingElement!.scrollWidth)).toBeLessThanOrEqual(page.viewportSize()!.width);
        // The test takes the document as the print dialog would have it.
        await page.evaluate(() => {
            window.print = () => undefined;
        });
        await page.getByRole("button", { name: "Tisk družiny" }).click();
        const pdf = join(folder, "druzina.pdf");
        await page.pdf({ path: pdf, preferCSSPageSize: true });
        for (const [i, name] of names.entries()) nameInItsBox(words(pdf, i).words, name);
    });
});
