// Keeping and sharing a character as the desktop does: its file both ways,
// the corpus of accepted and refused files with the reader's Czech reasons,
// and the text sheet against the golden text.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect, type Page, test } from "@playwright/test";
import {
    caption,
    characterFile,
    expectPhoneFriendly,
    inTemporaryFolder,
    makeCharacter,
    open,
    repository,
    siteData,
    tolem,
} from "./support";

const corpus = `${repository}/tests/corpus/character-files`;
const index = JSON.parse(readFileSync(`${corpus}/index.json`, "utf8")) as {
    accepted: { file: string; postava: Record<string, string>; vstup: Record<string, string> }[];
    refused: { file: string; reason: string }[];
};

async function openFile(page: Page, file: string | { name: string; mimeType: string; buffer: Buffer }): Promise<void> {
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: caption("Form2", "mnuOtevritPostavu"), exact: true }).click();
    await (await chooser).setFiles(file);
}

// The record the page holds, without its empty texts (a text box would show
// a text's line breaks as nothing).
async function openRecord(page: Page): Promise<Record<string, string>> {
    const file = JSON.parse(await characterFile(page)) as { postava: Record<string, string> };
    return Object.fromEntries(Object.entries(file.postava).filter(([, value]) => value !== ""));
}

const notice = (page: Page) => page.locator("#keep-note");

test("the saved file is what the desktop reads, and the desktop's file opens on the page", async ({ page }) => {
    await open(page, "?semeno=5");
    const input = { name: "„Ája“ \\ Elf", race: "Elf", profession: "Kouzelník", level: "6.úroveň", subprofession: "Mág" };
    await makeCharacter(page, input);
    const made = await characterFile(page);
    const saving = page.waitForEvent("download");
    await page.getByRole("button", { name: caption("Form2", "mnuUlozitPostavu"), exact: true }).click();
    const download = await saving;
    expect(download.suggestedFilename()).toBe("„Ája“  Elf.tolem");
    await inTemporaryFolder(async (folder) => {
        const saved = join(folder, "saved.tolem");
        await download.saveAs(saved);
        expect(tolem("export", saved)).toBe(`${made}\n`);

        const desktops = join(folder, "desktop.tolem");
        tolem(
            "generuj",
            "--semeno",
            "9",
            "--rasa",
            "Kudůk",
            "--povolani",
            "Zloděj",
            "--uroven",
            "6",
            "--jmeno",
            "<b>Zlá</b>",
            "--vystup",
            desktops,
        );
        await page.getByRole("button", { name: caption("Form2", "mnuZpet"), exact: true }).click();
        await openFile(page, desktops);
        await expect(page.getByRole("heading", { name: siteData.windows.Form2.title })).toBeFocused();
        expect(await characterFile(page)).toBe(readFileSync(desktops, "utf8").trimEnd());
        // Markup in a file's texts is shown as text.
        const name = page.locator("#sheet").getByRole("textbox", { name: caption("Form2", "Text1"), exact: true });
        await expect(name).toHaveText("<b>Zlá</b>");
        await expect(page.locator("#sheet b")).toHaveCount(0);
    });
});

test("every accepted file of the corpus opens with its texts", async ({ page }) => {
    await open(page);
    for (const accepted of index.accepted) {
        await openFile(page, `${corpus}/${accepted.file}`);
        await expect(notice(page)).toHaveText("");
        // The sheet of the file before stays shown until the worker has read this one.
        await expect.poll(() => openRecord(page), { message: accepted.file }).toEqual(accepted.postava);
        const file = JSON.parse(await characterFile(page)) as { vstup: Record<string, string> };
        expect(file.vstup, accepted.file).toEqual({ rasa: "", povolani: "", uroven: "", ...accepted.vstup });
    }
});

test("every refused file of the corpus is named with its reason, and the open character stays", async ({ page }) => {
    await open(page, "?semeno=3");
    await makeCharacter(page, { name: "Bořek", race: "Trpaslík", profession: "Válečník", level: "1.úroveň" });
    const before = await characterFile(page);
    for (const refused of index.refused) {
        const name = refused.file.split("/").pop()!;
        await openFile(page, `${corpus}/${refused.file}`);
        await expect(notice(page)).toHaveText(`Soubor „${name}“ nelze otevřít: ${refused.reason}.`);
        expect(await characterFile(page), refused.file).toBe(before);
    }
    // A file's name with markup and a control character, shown as text.
    await openFile(page, { name: "<i>zlý</i>\u001b.tolem", mimeType: "application/json", buffer: Buffer.from("[]") });
    await expect(notice(page)).toHaveText("Soubor „<i>zlý</i>\\x1B.tolem“ nelze otevřít: není to soubor postavy.");
    await expect(notice(page).locator("i")).toHaveCount(0);
});

test("a dropped file opens like a chosen one", async ({ page }) => {
    await open(page);
    const bytes = readFileSync(`${corpus}/accepted/whole-character.tolem`).toString("base64");
    await page.evaluate((base64) => {
        const file = new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], "whole-character.tolem");
        const transfer = new DataTransfer();
        transfer.items.add(file);
        document.querySelector("main")!.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, bytes);
    expect(await openRecord(page)).toEqual(index.accepted.find((a) => a.file === "accepted/whole-character.tolem")!.postava);
});

test("Kopírovat jako text gives the golden text sheet", async ({ page, context }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await open(page);
    await openFile(page, `${corpus}/accepted/whole-character.tolem`);
    await page.getByRole("button", { name: caption("Form2", "mnuKopirovatText"), exact: true }).click();
    await expect(page.locator("#sheet-note")).toHaveText("Postava je ve schránce jako text.");
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    expect(copied).toBe(golden());
});

const golden = () => readFileSync(`${repository}/tests/cli/golden/whole-character.txt`, "utf8");

// Each note in view beside the button that caused it, in a live region, and
// wrapped: a 60-character name does not widen the page.
const notes: { what: string; press: CaptionKeys["Form2"]; note: string; says: RegExp; copies: boolean }[] = [
    {
        what: "a save",
        press: "mnuUlozitPostavu",
        note: "#sheet-note",
        says: /^Postava je uložena do souboru X{60}\.tolem\.$/,
        copies: false,
    },
    { what: "a copy", press: "mnuKopirovatText", note: "#sheet-note", says: /^Postava je ve schránce jako text\.$/, copies: true },
];

for (const { what, press, note, says, copies } of notes) {
    test(`${what} is confirmed beside its button`, async ({ page, context }) => {
        if (copies) await context.grantPermissions(["clipboard-read", "clipboard-write"]);
        await open(page, "?semeno=2");
        await makeCharacter(page, { name: "X".repeat(60), race: "Elf", profession: "Zloděj", level: "1.úroveň" });
        const button = page.locator("#sheet").getByRole("button", { name: caption("Form2", press), exact: true });
        const downloading = copies ? null : page.waitForEvent("download");
        await button.click();
        const shown = page.locator(note);
        await expect(shown).toHaveText(says);
        await expect(shown).toHaveRole("status");
        await expect(shown).toBeInViewport();
        await expect(button).toBeInViewport();
        await expectPhoneFriendly(page);
        await downloading;
    });
}

test("a refused file is said beside Otevřít postavu, in view", async ({ page }) => {
    await open(page);
    await openFile(page, { name: `${"dlouhé jméno ".repeat(8)}.tolem`, mimeType: "application/json", buffer: Buffer.from("[]") });
    await expect(notice(page)).toHaveRole("status");
    await expect(notice(page)).toContainText("nelze otevřít");
    await expect(notice(page)).toBeInViewport();
    await expectPhoneFriendly(page);
});

test("without a clipboard the copy says why and offers the text selected", async ({ page }) => {
    // As on an address that is neither https nor this computer.
    await page.addInitScript(() => Object.defineProperty(Navigator.prototype, "clipboard", { get: () => undefined }));
    await open(page);
    await openFile(page, `${corpus}/accepted/whole-character.tolem`);
    await page.getByRole("button", { name: caption("Form2", "mnuKopirovatText"), exact: true }).click();
    await expect(page.locator("#sheet-note")).toContainText("https://");
    const offered = page.getByRole("textbox", { name: "Postava jako text", exact: true });
    await expect(offered).toBeFocused();
    await expect(offered).toHaveValue(golden());
    expect(await offered.evaluate((box: HTMLTextAreaElement) => box.value.slice(box.selectionStart, box.selectionEnd))).toBe(golden());
    await expectPhoneFriendly(page);
});

// As the desktop's main window: the file's inputs, else the record's own texts.
const fills: { file: string | { name: string; mimeType: string; buffer: Buffer }; shows: string[] }[] = [
    { file: `${corpus}/accepted/whole-character.tolem`, shows: ["Bořek „Kladivo“ \\ Stavitel", "Trpaslík", "Válečník", "6.úroveň"] },
    { file: `${corpus}/accepted/missing-run-input.tolem`, shows: ["", "Kroll", "", ""] },
    ...[
        ["IIIIII", "6.úroveň"],
        ["I", "1.úroveň"],
    ].map(([uroven, level]) => ({
        file: {
            name: `${uroven}.tolem`,
            mimeType: "application/json",
            buffer: Buffer.from(
                JSON.stringify({
                    format: "tolem-postava",
                    verze: 1,
                    postava: { Jmeno: "Ota", Rasa: "Elf", Povolani: "Zloděj", Uroven: uroven },
                }),
            ),
        },
        shows: ["Ota", "Elf", "Zloděj", level],
    })),
];

for (const { file, shows } of fills) {
    test(`an opened file fills the inputs: ${typeof file === "string" ? file.split("/").pop() : file.name}`, async ({ page }) => {
        await open(page);
        await makeCharacter(page, { name: "Předtím", race: "Hobit", profession: "Hraničář", level: "1.úroveň" });
        await openFile(page, file);
        await expect(page.locator("#sheet")).toBeVisible();
        const form = page.locator("#run");
        const boxes = (["Text1", "Combo1", "Combo2", "Combo3"] as const).map((control) =>
            form.getByLabel(caption("Form1", control), { exact: true }),
        );
        for (const [i, box] of boxes.entries()) await expect(box).toHaveValue(shows[i]);
    });
}
