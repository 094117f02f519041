// The character core the page calls through the module, held to the
// desktop's own tables and to the command-line program: the suggested file
// name, the text sheet and the saved file with every control character.

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "@playwright/test";
import type { Character, Tolem } from "tolem-wasm";
import { loadModule, makeCharacter, open, repository, siteData, tolem } from "./support";

const fileNames = JSON.parse(readFileSync(`${repository}/tests/character/file-names.json`, "utf8")) as {
    rows: { row: string; name: string; ext: string; expected: string }[];
};

declare const tolemModule: Tolem;

// The module is routed in beside the site; a service worker would answer for it.
test.use({ serviceWorkers: "block" });

test("the page suggests the desktop's file name for every row of its table", async ({ page }) => {
    await open(page);
    await loadModule(page);
    const rows = fileNames.rows.filter((row) => row.ext === "tolem");
    expect(rows.length).toBeGreaterThan(20);
    const suggested = await page.evaluate(
        (names) => names.map((name) => tolemModule.suggestedFileName(name)),
        rows.map((row) => row.name),
    );
    expect(Object.fromEntries(rows.map((row, i) => [row.row, suggested[i]]))).toEqual(
        Object.fromEntries(rows.map((row) => [row.row, row.expected])),
    );
});

// Every field holds its number and the control character between two letters.
const controls = [...Array.from({ length: 0x20 }, (_, i) => i), 0x7f, 0x85, 0x9f];

test("every control character keeps each field in its place, in the text sheet and the file", async ({ page }) => {
    await open(page);
    await loadModule(page);
    const folder = mkdtempSync(join(tmpdir(), "tolem-web-core-"));
    try {
        for (const code of controls) {
            const c = String.fromCharCode(code);
            const character: Character = {
                fields: siteData.fieldNames.map((_, i) => `${i + 1}${c}x`),
                run: { race: `Elf${c}`, profession: "Zloděj", level: "1.úroveň" },
            };
            const made = await page.evaluate((character) => {
                const file = tolemModule.characterFile(character);
                return {
                    file: Array.from(file),
                    line: tolemModule.characterLine(character),
                    sheet: tolemModule.sheetText(character),
                    back: tolemModule.readParty(file, "zpět.tolem"),
                };
            }, character);
            const label = `U+${code.toString(16).padStart(4, "0")}`;
            expect(made.back, label).toMatchObject({ members: [{ id: "", character, note: "" }], name: "", party: false });
            const path = join(folder, `${code}.tolem`);
            writeFileSync(path, Uint8Array.from(made.file));
            expect(tolem("export", path), label).toBe(`${made.line}\n`);
            expect(tolem("export", path, "--format", "text"), label).toBe(made.sheet);
            // No control character moves a value to another caption's line.
            const lines = made.sheet.split("\n");
            expect(
                lines.find((line) => line.startsWith("Povolání")),
                label,
            ).toMatch(/^Povolání +2 x$/);
            expect(
                lines.find((line) => line.startsWith("OČ")),
                label,
            ).toMatch(/^OČ +26 x$/);
        }
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
});

test("a name holding U+001F copies as the desktop's text sheet", async ({ page, context }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await open(page, "?semeno=4");
    await makeCharacter(page, { name: "Jan\u001fNovák", race: "Hobit", profession: "Hraničář", level: "1.úroveň" });
    await page.getByRole("button", { name: "Kopírovat jako text", exact: true }).click();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const desktop = tolem(
        "generuj",
        "--semeno",
        "4",
        "--rasa",
        "Hobit",
        "--povolani",
        "Hraničář",
        "--uroven",
        "1",
        "--jmeno",
        "Jan\u001fNovák",
        "--format",
        "text",
    );
    expect(copied).toBe(desktop);
    expect(copied.split("\n")[1]).toMatch(/^Povolání +Hraničář$/);
});
