// A returning user gets a new version by the second visit after it is
// published, from a host that lets browsers keep every file for ten minutes.

import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import type { Server } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test } from "@playwright/test";
import { writeServiceWorker } from "../build.mjs";
import { serve } from "../serve.mjs";
import { open, repository } from "./support";

let folder = "";
let server: Server | undefined;

test.afterEach(async () => {
    await new Promise((done) => (server ? server.close(done) : done(undefined)));
    if (folder) rmSync(folder, { recursive: true, force: true });
});

test("a new version replaces the kept one by the second visit, and the page says so", async ({ page }, info) => {
    test.skip(info.project.name !== "phone", "the service worker does not depend on the screen");
    folder = mkdtempSync(join(tmpdir(), "tolem-update-"));
    cpSync(`${repository}/build/web/site`, folder, { recursive: true });
    server = await serve(folder, 0);
    const address = server.address();
    if (address === null || typeof address === "string") throw new Error("no port");
    const site = `http://127.0.0.1:${address.port}/`;

    await open(page, site);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await expect(page.locator("body[data-ready]")).toBeAttached();

    // Published: a changed page, and its worker with the new digest.
    const index = `${folder}/index.html`;
    writeFileSync(index, readFileSync(index, "utf8").replace("<head>", '<head>\n<meta name="version" content="2">'));
    await writeServiceWorker(folder);

    // The first visit after it still shows the kept version, and hears of the new one.
    await page.goto("about:blank");
    await open(page, site);
    await expect(page.locator('meta[name="version"]')).toHaveCount(0);
    await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
    await expect(page.getByRole("status").filter({ hasText: "nová verze" })).toBeVisible();
    const load = page.getByRole("button", { name: "Načíst novou verzi", exact: true });

    // The second: the new version, from the one cache left.
    await load.click();
    await expect(page.locator("body[data-ready]")).toBeAttached();
    await expect(page.locator('meta[name="version"]')).toHaveAttribute("content", "2");
    expect(await page.evaluate(async () => (await caches.keys()).length)).toBe(1);
    await page.goto("about:blank");
    await open(page, site);
    await expect(page.locator('meta[name="version"]')).toHaveAttribute("content", "2");
});
