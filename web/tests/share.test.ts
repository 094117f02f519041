// A character link made on the page opens the same character anywhere; its QR
// code decodes to it; a refused link gives the command line's reasons and
// leaves the character shown as it was.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { deflateRawSync } from "node:zlib";
import { expect, type Page, test } from "@playwright/test";
import type { Tolem } from "tolem-wasm";
import { characterFile, commandLineRefusal, inTemporaryFolder, loadModule, makeCharacter, open, tolem } from "./support";

async function shareLink(page: Page): Promise<string> {
    await page.getByRole("button", { name: "Sdílet", exact: true }).click();
    await expect(page.getByRole("heading", { name: "Odkaz na postavu" })).toBeFocused();
    return page.getByLabel("Odkaz", { exact: true }).inputValue();
}

const characters = [
    { name: '<b>Zlá</b> "Ruka" & spol.', race: "Kudůk", profession: "Zloděj", level: "6.úroveň", subprofession: "Sicco" },
    // The longest link: sixty four-byte characters in the name.
    { name: "𝔄".repeat(60), race: "Barbar", profession: "Válečník", level: "6.úroveň", subprofession: "Bojovník" },
    { name: "Bořek", race: "Hobit", profession: "Hraničář", level: "1.úroveň" },
];

for (const input of characters) {
    test(`a shared link opens the same character in a fresh browser, its QR code decodes to it: ${input.name}`, async ({
        page,
        browser,
    }) => {
        await open(page, "?semeno=7");
        await makeCharacter(page, input);
        const file = await characterFile(page);
        const link = await shareLink(page);
        expect(link.startsWith(`${new URL("/", page.url()).href}#p2.`)).toBe(true);
        expect(link.length).toBeLessThanOrEqual(1000);

        await inTemporaryFolder(async (folder) => {
            const picture = join(folder, "qr.png");
            await page.locator(".qr-code").screenshot({ path: picture });
            expect(execFileSync("zbarimg", ["--raw", "-q", picture], { encoding: "utf8" }).trimEnd()).toBe(link);
        });

        const fresh = await browser.newContext();
        const elsewhere = await fresh.newPage();
        await elsewhere.goto(link);
        await expect(elsewhere.locator("#sheet")).toBeVisible();
        expect(await characterFile(elsewhere)).toBe(file);
        expect(await elsewhere.locator("#jmeno").inputValue()).toBe(input.name);
        // The fragment is gone: a reload keeps what is shown then.
        expect(new URL(elsewhere.url()).hash).toBe("");
        await fresh.close();
    });
}

test("refused links give the command line's reasons and keep the character shown", async ({ page }) => {
    await open(page, "?semeno=3");
    await makeCharacter(page, { name: "Jan", race: "Elf", profession: "Kouzelník", level: "1.úroveň" });
    const shown = await characterFile(page);
    const good = await shareLink(page);
    const base = new URL("/", page.url()).href;
    const deflated = (text: string | Buffer): string => `${base}#p1.${deflateRawSync(text).toString("base64url")}`;
    const middle = Math.floor((good.length + good.indexOf("#p2.")) / 2);
    const changed = `${good.slice(0, middle)}${good[middle] === "A" ? "B" : "A"}${good.slice(middle + 1)}`;
    const links: [string, string][] = [
        ["cut short", good.slice(0, -20)],
        ["more after the end", `${good}AAAA`],
        ["one character changed", changed],
        ["read as version 1", good.replace("#p2.", "#p1.")],
        ["not base64url", `${base}#p2.@@@@`],
        ["version 0", `${base}#p0.AAAA`],
        ["a newer version", `${base}#p3.AAAA`],
        ["a field longer than a field may be", deflated(shown.replace(/"Jmeno": ?"[^"]*"/, `"Jmeno":"${"ř".repeat(4001)}"`))],
        ["not JSON", deflated("<b>nic</b>")],
        ["another format", deflated('{"format":"jiny","verze":1}')],
        ["a party, not one character", deflated(`{"format":"tolem-druzina","postavy":[${shown}],"verze":1}`)],
        ["a bomb", deflated(Buffer.alloc(20 << 20, "{"))],
    ];
    const note = page.locator("#keep-note");
    for (const [what, link] of links) {
        // The fragment alone: the page stays and hears of it.
        await page.evaluate((to) => {
            location.hash = new URL(to).hash;
        }, link);
        await expect(note, what).toHaveText(commandLineRefusal(link));
        expect(await characterFile(page), what).toBe(shown);
        expect(new URL(page.url()).hash, what).toBe("");
    }

    // As the page opens, too.
    await page.goto(links[0][1]);
    await expect(note).toHaveText(commandLineRefusal(links[0][1]));
    await expect(page.locator("#sheet")).toBeHidden();

    // As people paste it: a full stop after it, a bracket, "#P".
    for (const pasted of [`${good}.`, `${good})`, good.replace("#p2.", "#P2.")]) {
        await page.goto(pasted);
        await expect(page.locator("#sheet"), pasted).toBeVisible();
        expect(await characterFile(page), pasted).toBe(shown);
    }
});

test.describe("a link too long for a QR code", () => {
    // The module is routed in beside the site; a service worker would answer for it.
    test.use({ serviceWorkers: "block" });

    // A character from a file made before names had a limit: its link is too long
    // for a QR code, which the panel says, keeping the link to copy.
    test("a link too long for a QR code is noted, the link still shown", async ({ page }) => {
        await open(page, "?semeno=3");
        await loadModule(page);
        const longest = await page.evaluate(() => (window as unknown as { tolemModule: Tolem }).tolemModule.qrLongestLink());
        await makeCharacter(page, { name: "Jan", race: "Elf", profession: "Kouzelník", level: "1.úroveň" });
        const base = new URL("/", page.url()).href;
        const name = Array.from({ length: 1000 }, (_, i) => String.fromCodePoint(0x10000 + i)).join("");
        const file = (await characterFile(page)).replace(/"Jmeno": ?"[^"]*"/, `"Jmeno":"${name}"`);
        await page.goto(`${base}#p1.${deflateRawSync(file).toString("base64url")}`);
        await expect(page.locator("#sheet")).toBeVisible();
        const link = await shareLink(page);
        expect(link.length).toBeGreaterThan(longest);
        await expect(page.locator(".qr-too-long")).toHaveText(/příliš dlouhá/);
        await expect(page.locator(".qr-code")).toHaveCount(0);
        // The link shown is whole: the command line reads the same character from it.
        expect(tolem("export", link, "--format", "json")).toContain(`"Jmeno":"${name}"`);
    });
});

test("the name box takes sixty characters and says so", async ({ page }) => {
    await open(page);
    const box = page.locator("#jmeno");
    await box.fill("𝔄".repeat(61));
    expect(Array.from(await box.inputValue()).length).toBe(60);
    await expect(page.locator("#notice")).toHaveText("Jméno může mít nejvýše 60 znaků (toto jich má 61).");
});
