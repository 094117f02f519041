// A returning player gets a new version by the second short visit after it is
// published, whatever the host says about keeping files; the new version
// waits for the player's consent while a page of the old one is open, and
// that page keeps working.

import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import type { Server } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { type BrowserContext, expect, type Page, test } from "@playwright/test";
import { writeServiceWorker } from "../build.mjs";
import { serve } from "../serve.mjs";
import { caption, makeCharacter, webSite } from "./support";

let folder = "";
let server: Server | undefined;

test.skip(({ isMobile }) => !isMobile, "the service worker does not depend on the screen");

test.afterEach(async () => {
    await new Promise((done) => (server ? server.close(done) : done(undefined)));
    if (folder) rmSync(folder, { recursive: true, force: true });
});

// A copy of the site on a host of its own; its address.
async function host(cacheControl: string | null): Promise<string> {
    folder = mkdtempSync(join(tmpdir(), "tolem-update-"));
    cpSync(webSite, folder, { recursive: true });
    server = await serve(folder, 0, cacheControl);
    const address = server.address();
    if (address === null || typeof address === "string") throw new Error("no port");
    return `http://127.0.0.1:${address.port}/`;
}

// A changed page, and its worker with the new digest.
async function publish(): Promise<void> {
    const index = `${folder}/index.html`;
    writeFileSync(index, readFileSync(index, "utf8").replace("<head>", '<head>\n<meta name="version" content="2">'));
    await writeServiceWorker(folder);
}

const version = (page: Page) => page.locator('meta[name="version"]');
const offer = (page: Page) => page.getByRole("status").filter({ hasText: "nová verze" });
const visitLength = 1_500;

// The names of the site's kept versions, as the service workers see them.
async function keptVersions(context: BrowserContext): Promise<string[]> {
    const workers = context.serviceWorkers();
    return workers.length === 0 ? [] : workers[workers.length - 1]!.evaluate(() => caches.keys());
}

for (const cacheControl of ["max-age=600", null]) {
    test(`visits of 1.5 s get a new version by the second, host sending ${cacheControl ?? "no Cache-Control"}`, async ({ context }) => {
        const site = await host(cacheControl);
        const first = await context.newPage();
        await first.goto(site);
        await first.evaluate(() => navigator.serviceWorker.ready);
        const old = await first.evaluate(() => caches.keys());
        await first.close();
        await publish();

        // The first visit after publishing shows the kept version, and the
        // page itself finds the new worker while it is open. A machine too
        // busy to start the page in time lengthens the visit to a second
        // after its start.
        const visit = await context.newPage();
        const start = Date.now();
        await visit.goto(site);
        await expect(version(visit)).toHaveCount(0);
        await expect(visit.locator("body[data-ready]")).toBeAttached();
        const end = Math.max(start + visitLength, Date.now() + 1_000);
        const newWorker = () =>
            visit.evaluate(async () => {
                const registration = await navigator.serviceWorker.getRegistration();
                return Boolean(registration?.installing ?? registration?.waiting);
            });
        await expect.poll(newWorker, { timeout: Math.max(1, end - Date.now()), intervals: [50] }).toBe(true);
        await visit.waitForTimeout(Math.max(0, end - Date.now()));
        await visit.close();

        // With no page of the old version left, the new one takes over by
        // itself once fetched: the second visit shows it, from one cache.
        await expect.poll(() => keptVersions(context), { timeout: 30_000 }).toEqual([expect.not.stringMatching(old[0]!)]);
        const second = await context.newPage();
        await second.goto(site);
        await expect(version(second)).toHaveAttribute("content", "2");
        await expect(second.locator("body[data-ready]")).toBeAttached();
        await expect(offer(second)).toBeHidden();
    });
}

test("an old page left open keeps working while another loads the new version", async ({ context }) => {
    const site = await host("max-age=600");
    const old = await context.newPage();
    await old.goto(site);
    await old.evaluate(() => navigator.serviceWorker.ready);
    await old.reload();
    await expect(old.locator("body[data-ready]")).toBeAttached();
    await publish();

    const fresh = await context.newPage();
    await fresh.goto(site);
    // Not taken over while the old page is open: the player is asked.
    await expect(offer(fresh)).toBeVisible();
    await expect(version(fresh)).toHaveCount(0);
    await fresh.getByRole("button", { name: "Načíst novou verzi", exact: true }).click();
    await expect(version(fresh)).toHaveAttribute("content", "2");
    await expect(fresh.locator("body[data-ready]")).toBeAttached();

    // The old page works on as it was, and offers the new version.
    await expect(version(old)).toHaveCount(0);
    await makeCharacter(old, { name: "Ota", race: "Elf", profession: "Zloděj", level: "1.úroveň" });
    await expect(old.locator("#sheet").getByRole("textbox", { name: caption("Form2", "Text1"), exact: true })).toHaveText("Ota");
    await expect(offer(old)).toBeVisible();
    await old.getByRole("button", { name: "Načíst novou verzi", exact: true }).click();
    await expect(version(old)).toHaveAttribute("content", "2");
});
