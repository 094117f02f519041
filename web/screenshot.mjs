// Renders, on a phone-sized page from a fixed seed, docs/screenshots/
// web-phone.png (the whole sheet of a sixth-level character), web-share.png
// (its link and QR code) and web-party.png (a party of three in play), and
// the same party on a laptop, web-party-laptop.png, and a phone that sent its
// character to the game master's table (`tolem stul`), web-table-phone.png.
// Needs the built site (scripts/web --build-only) and program.
// Usage: node web/screenshot.mjs
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "./serve.mjs";

const repository = fileURLToPath(new URL("..", import.meta.url));
const { chromium } = createRequire(import.meta.url)("playwright-core");
const port = 8767;
const server = await serve(`${repository}/build/web/site`, port);
const browser = await chromium.launch({ executablePath: process.env.TOLEM_CHROMIUM ?? "/usr/bin/chromium", args: ["--no-sandbox"] });
// The element as a phone shows it, scrolled through, with a margin.
async function shoot(page, selector, name, width = 360) {
    const box = await page.locator(selector).evaluate((element) => {
        const { top, height } = element.getBoundingClientRect();
        return { top: top + window.scrollY, height };
    });
    await page.screenshot({
        path: `${repository}/docs/screenshots/${name}.png`,
        fullPage: true,
        clip: { x: 0, y: Math.max(0, box.top - 16), width, height: box.height + 32 },
    });
}

async function generate(page, name, race, profession) {
    const form = page.locator("#run");
    await form.getByLabel("Jméno", { exact: true }).fill(name);
    await form.getByLabel("Rasa", { exact: true }).selectOption(race);
    await form.getByLabel("Povolání", { exact: true }).selectOption(profession);
    await form.getByLabel("Úroveň", { exact: true }).selectOption("6.úroveň");
    await page.locator("#run").getByRole("button", { name: "Generuj" }).click();
}

// The address `tolem stul` prints for the phones, once it serves.
function tableLink(table) {
    return new Promise((resolve, reject) => {
        let said = "";
        table.stdout.on("data", (chunk) => {
            said += chunk;
            const link = said.match(/http:\/\/\S+#stul\.\S+/);
            if (link) resolve(link[0]);
        });
        table.on("exit", (code) => reject(new Error(`tolem stul ended (${code}): ${said}`)));
    });
}

// A phone at the table: it sends its character and hears that the game master has it.
async function tablePhone() {
    const folder = mkdtempSync(join(tmpdir(), "tolem-screenshot-"));
    const table = spawn(
        `${repository}/build/default/app/tolem`,
        ["stul", "--adresa", "127.0.0.1", "--port", String(port + 1), "--druzina", join(folder, "druzina.tolem")],
        { env: { ...process.env, TOLEM_SITE: `${repository}/build/web/site`, XDG_CONFIG_HOME: folder, QT_QPA_PLATFORM: "offscreen" } },
    );
    try {
        const phone = await browser.newContext({ viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true });
        const page = await phone.newPage();
        await page.goto(await tableLink(table));
        await page.waitForSelector("body[data-ready]");
        await generate(page, "Zora", "Kudůk", "Kouzelník");
        await page.getByRole("button", { name: "Mág" }).click();
        await page.getByRole("button", { name: "Podívat" }).click();
        await page.getByRole("button", { name: "Poslat vypravěči" }).click();
        await page.locator("#table-status", { hasText: "Přijato" }).waitFor();
        // From the sheet's heading to its sub-profession: the buttons, the answer and who was sent.
        const edge = (locator, side) => locator.evaluate((element, side) => element.getBoundingClientRect()[side] + window.scrollY, side);
        const top = (await edge(page.locator("#sheet"), "top")) - 8;
        const bottom = (await edge(page.locator("#sheet").getByText("Rasa", { exact: true }).first(), "top")) - 6;
        await page.screenshot({
            path: `${repository}/docs/screenshots/web-table-phone.png`,
            fullPage: true,
            clip: { x: 0, y: top, width: 360, height: bottom - top },
        });
    } finally {
        table.kill("SIGINT");
        rmSync(folder, { recursive: true, force: true });
    }
}

try {
    await tablePhone();
    const phone = await browser.newContext({ viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true });
    const page = await phone.newPage();
    await page.goto(`http://127.0.0.1:${port}/?semeno=2024`);
    await page.waitForSelector("body[data-ready]");
    await generate(page, "Vítek", "Člověk", "Hraničář");
    await page.getByRole("button", { name: "Druid" }).click();
    await page.getByRole("button", { name: "Podívat" }).click();
    await shoot(page, "#sheet", "web-phone");

    await page.getByRole("button", { name: "Sdílet", exact: true }).click();
    await shoot(page, "#share", "web-share");

    await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
    for (const [name, race, profession, subprofession] of [
        ["Ája", "Elf", "Kouzelník", "Mág"],
        ["Bořek", "Trpaslík", "Válečník", "Bojovník"],
    ]) {
        await page.locator("#sheet").getByRole("button", { name: "Zpět", exact: true }).click();
        await generate(page, name, race, profession);
        await page.getByRole("button", { name: subprofession }).click();
        await page.getByRole("button", { name: "Podívat" }).click();
        await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
    }
    // In play: Bořek wounded, a note on Ája.
    for (let i = 0; i < 3; ++i) await page.getByRole("button", { name: "Ubrat život: Bořek" }).click();
    await page.getByRole("textbox", { name: "Poznámka k Ája" }).fill("Bez magenergie do rána");
    await page.locator("#druzina h2").focus();
    await shoot(page, "#druzina", "web-party");

    // The same party kept in the browser, on a laptop.
    const desk = await browser.newContext({ viewport: { width: 1280, height: 800 }, storageState: await phone.storageState() });
    const laptop = await desk.newPage();
    await laptop.goto(`http://127.0.0.1:${port}/`);
    await laptop.waitForSelector("body[data-ready]");
    await shoot(laptop, "#druzina", "web-party-laptop", 1280);
} finally {
    await browser.close();
    server.close();
}
