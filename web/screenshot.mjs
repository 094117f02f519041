// Renders, on a phone-sized page from a fixed seed, docs/screenshots/
// web-phone.png (the whole sheet of a sixth-level character), web-share.png
// (its link and QR code) and web-party.png (a party of three in play), and
// the same party on a laptop, web-party-laptop.png. Needs the built site
// (scripts/web --build-only). Usage: node web/screenshot.mjs
import { createRequire } from "node:module";
import { repository, webSite } from "./build-folders.mjs";
import { serve } from "./serve.mjs";

const { chromium } = createRequire(import.meta.url)("playwright-core");
const port = 8767;
const server = await serve(webSite, port);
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

try {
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
