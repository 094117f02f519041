// A hostile link or file (a decompression bomb, a name of 900 000 characters)
// is read by the reader's worker: the page keeps answering while it waits,
// says that it is reading, and then gives the command line's reason. Where
// no worker starts, the page reads it itself, with the same reason.
import { deflateRawSync } from "node:zlib";
import { expect, type Page, test } from "@playwright/test";
import { caption, commandLineRefusal, open, tolem } from "./support";

// Requests of the page itself, not answered by a service worker.
test.use({ serviceWorkers: "block" });

const readerScript = /\/reader\.[0-9a-f]+\.js$/;

// A kept character file with `name` in it, as the command line writes one.
function withName(name: string): string {
    const line = tolem("generuj", "--semeno", "1", "--rasa", "Elf", "--povolani", "Zloděj", "--uroven", "1", "--format", "json");
    return line.trim().replace(/"Jmeno": ?"[^"]*"/, `"Jmeno":"${name}"`);
}

const linkTo = (base: string, content: string | Buffer): string => `${base}#p1.${deflateRawSync(content).toString("base64url")}`;

const hostile: [string, () => string | Buffer][] = [
    ["a decompression bomb", () => Buffer.alloc(20 << 20, "{")],
    ["a name of 900 000 characters", () => withName("ř".repeat(900_000))],
];

async function openLink(page: Page, link: string): Promise<void> {
    await page.evaluate((to) => {
        location.hash = new URL(to).hash;
    }, link);
}

// Generuj works while the read waits: the page answers clicks.
async function answersClicks(page: Page): Promise<void> {
    const form = page.locator("#run");
    await form.getByLabel(caption("Form1", "Combo1"), { exact: true }).selectOption("Elf");
    await form.getByLabel(caption("Form1", "Combo2"), { exact: true }).selectOption("Zloděj");
    await form.getByLabel(caption("Form1", "Combo3"), { exact: true }).selectOption("1.úroveň");
    await form.getByRole("button", { name: caption("Form1", "Command1"), exact: true }).click();
    await expect(page.getByRole("button", { name: caption("Form7", "Command1"), exact: true })).toBeVisible();
}

// Holds the worker's script back until `release` is called, so that a read
// waits as a slow one would; `asked` tells whether the page asked for it.
async function holdReader(page: Page): Promise<{ release: () => void; asked: () => boolean }> {
    let release = (): void => undefined;
    let asked = false;
    const held = new Promise<void>((done) => {
        release = done;
    });
    await page.route(readerScript, async (route) => {
        asked = true;
        await held;
        await route.continue();
    });
    return { release, asked: () => asked };
}

// While the worker is held the page says it is reading and answers clicks,
// and the read still waits afterwards: it was not done on the page.
async function readsInWorker(page: Page, { release, asked }: { release: () => void; asked: () => boolean }): Promise<void> {
    const note = page.locator("#keep-note");
    await expect(note).toHaveText("Čtu…");
    // The route's handler hears of the request a moment after the page made it.
    await expect.poll(asked).toBe(true);
    await answersClicks(page);
    await expect(note).not.toContainText("nelze");
    release();
}

for (const [what, content] of hostile) {
    test(`${what} in a link: the page answers while the worker reads, then refuses it`, async ({ page }) => {
        await open(page);
        const link = linkTo(new URL("/", page.url()).href, content());
        const held = await holdReader(page);
        await openLink(page, link);
        await readsInWorker(page, held);
        await expect(page.locator("#keep-note")).toHaveText(commandLineRefusal(link));
        await expect(page.locator("#sheet")).toBeHidden();
    });
}

test("a hostile file opened on the page is refused with its reason, the page answering meanwhile", async ({ page }) => {
    await open(page);
    const held = await holdReader(page);
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: caption("Form2", "mnuOtevritPostavu"), exact: true }).click();
    const file = withName("\u0301".repeat(300_000));
    await (await chooser).setFiles({ name: "dlouhe.tolem", mimeType: "application/json", buffer: Buffer.from(file) });
    await readsInWorker(page, held);
    await expect(page.locator("#keep-note")).toHaveText("Soubor „dlouhe.tolem“ nelze otevřít: údaj „Jmeno“ je delší než 4000 znaků.");
});

test("where no worker starts, the page reads a link itself", async ({ page }) => {
    await page.route(readerScript, (route) => route.fulfill({ status: 404 }));
    await open(page);
    const base = new URL("/", page.url()).href;
    const bomb = linkTo(base, Buffer.alloc(20 << 20, "{"));
    await openLink(page, bomb);
    await expect(page.locator("#keep-note")).toHaveText(commandLineRefusal(bomb));
    const good = linkTo(base, withName("Ota"));
    await openLink(page, good);
    await expect(page.locator("#sheet").getByRole("textbox", { name: caption("Form2", "Text1"), exact: true })).toHaveText("Ota");
});
