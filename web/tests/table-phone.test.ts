// The phone of the desktop's table test (tests/e2e/tst_table_phone.py): it
// opens the link read off the game master's screen (TOLEM_TABLE_LINK), makes
// a character named TOLEM_TABLE_NAME, sends it and waits until the game master
// has accepted it; the bytes it sent are left in the file TOLEM_TABLE_SENT for
// the test to compare with the party.
import { writeFileSync } from "node:fs";
import { expect, test } from "@playwright/test";
import { makeCharacter } from "./support";

const link = process.env.TOLEM_TABLE_LINK;
const name = process.env.TOLEM_TABLE_NAME ?? "";
const sentFile = process.env.TOLEM_TABLE_SENT;

test("a phone sends a character to the game master's window and hears it was accepted", async ({ page }, info) => {
    test.skip(!link || !name || !sentFile, "the phone of tests/e2e/tst_table_phone.py, which gives it the table's link");
    test.skip(info.project.name !== "phone", "a phone's test");
    const sent: Buffer[] = [];
    page.on("request", (request) => {
        if (request.method() === "POST") sent.push(request.postDataBuffer()!);
    });
    await page.goto(link!);
    await expect(page.locator("body[data-ready]")).toBeAttached();
    // Loopback counts as a secure context: only elsewhere is the page what a phone gets.
    if (new URL(link!).hostname !== "127.0.0.1") {
        expect(await page.evaluate(() => window.isSecureContext)).toBe(false);
        await expect(page.locator("#start-note")).toHaveText("Stránku posílá počítač vypravěče.");
    }
    await makeCharacter(page, { name, race: "Trpaslík", profession: "Válečník", level: "1.úroveň" });
    await page.getByRole("button", { name: "Poslat vypravěči" }).click();
    // The game master decides on the desktop, in the test that started this phone.
    await expect(page.locator("#table-status")).toHaveText(`Přijato: postava ${name} je v družině vypravěče.`, { timeout: 60_000 });
    expect(sent).toHaveLength(1);
    writeFileSync(sentFile!, sent[0]!);
});
