// Renders docs/screenshots/web-phone.png: the whole sheet of a sixth-level
// character on a phone-sized page, from a fixed seed. Needs the built site
// (scripts/web --build-only). Usage: node web/screenshot.mjs
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { serve } from "./serve.mjs";

const repository = fileURLToPath(new URL("..", import.meta.url));
const { chromium } = createRequire(import.meta.url)("playwright-core");
const port = 8767;
const server = await serve(`${repository}/build/web/site`, port);
const browser = await chromium.launch({ executablePath: process.env.TOLEM_CHROMIUM ?? "/usr/bin/chromium", args: ["--no-sandbox"] });
try {
    const page = await browser.newPage({ viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true });
    await page.goto(`http://127.0.0.1:${port}/?semeno=2024`);
    await page.waitForSelector("body[data-ready]");
    await page.getByLabel("Jméno", { exact: true }).fill("Vítek");
    await page.getByLabel("Rasa", { exact: true }).selectOption("Člověk");
    await page.getByLabel("Povolání", { exact: true }).selectOption("Hraničář");
    await page.getByLabel("Úroveň", { exact: true }).selectOption("6.úroveň");
    await page.locator("#run").getByRole("button", { name: "Generuj" }).click();
    await page.getByRole("button", { name: "Druid" }).click();
    await page.getByRole("button", { name: "Podívat" }).click();
    // The whole sheet as a phone shows it, scrolled through.
    const sheet = await page.locator("#sheet").evaluate((element) => {
        const box = element.getBoundingClientRect();
        return { top: box.top + window.scrollY, height: box.height };
    });
    await page.screenshot({
        path: `${repository}/docs/screenshots/web-phone.png`,
        fullPage: true,
        clip: { x: 0, y: sheet.top - 16, width: 360, height: sheet.height + 32 },
    });
} finally {
    await browser.close();
    server.close();
}
