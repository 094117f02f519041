// The page's print is the desktop's page: every caption and value where the
// desktop's PDF of the same character has it, within 1 pt.

import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { expect, test } from "@playwright/test";
import { caption, inTemporaryFolder, open, tolem } from "./support";

interface Word {
    text: string;
    box: number[]; // xMin, yMin, xMax, yMax in points
}

// The words of a PDF's only page as pdftotext places them, and the page's size.
function words(pdf: string): { page: number[]; words: Word[] } {
    const html = execFileSync("pdftotext", ["-bbox", pdf, "-"], { encoding: "utf8" });
    const pages = [...html.matchAll(/<page width="([\d.]+)" height="([\d.]+)">/g)].map((m) => [Number(m[1]), Number(m[2])]);
    expect(pages.length, pdf).toBe(1);
    const found = [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map((m) => ({
        text: m[5]
            .replace(/&amp;/g, "&")
            .replace(/&lt;/g, "<")
            .replace(/&gt;/g, ">")
            .replace(/&quot;/g, '"'),
        box: m.slice(1, 5).map(Number),
    }));
    return { page: pages[0], words: found };
}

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
            tolem("generuj", "--semeno", "12", ...args, "--vystup", file);
            tolem("export", file, "--vystup", desktops);

            await open(page);
            const chooser = page.waitForEvent("filechooser");
            await page.getByRole("button", { name: caption("Form2", "mnuOtevritPostavu"), exact: true }).click();
            await (await chooser).setFiles(file);
            await expect(page.locator("#sheet")).toBeVisible();
            await page.pdf({ path: pages, preferCSSPageSize: true });

            const wanted = words(desktops);
            const got = words(pages);
            for (const [i, size] of got.page.entries()) expect(Math.abs(size - wanted.page[i])).toBeLessThanOrEqual(1);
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
        });
    });
}
