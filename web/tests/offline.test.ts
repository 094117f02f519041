// After one visit the page opens and generates with the network off; it asks
// nothing of another origin, and its content security policy forbids it.
import { expect, test } from "@playwright/test";
import { caption, characterFile, makeCharacter, open, siteData } from "./support";

test("after one visit the page reloads and generates with the network off", async ({ page, context }) => {
    await open(page, "?semeno=4");
    await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
    });
    // The first visit's page is not yet controlled; the next load is.
    await page.reload();
    await expect(page.locator("body[data-ready]")).toBeAttached();
    await context.setOffline(true);
    await open(page, "?semeno=4");
    expect(await page.evaluate(() => navigator.serviceWorker.controller !== null)).toBe(true);
    await makeCharacter(page, { name: "Bez sítě", race: "Hobit", profession: "Hraničář", level: "1.úroveň" });
    expect(JSON.parse(await characterFile(page)).postava.Jmeno).toBe("Bez sítě");
    // The plain address and the page's files come from the kept copy by the
    // browser's own routing, the worker's script not asked; an address with
    // a query (above) is the worker's to answer. The page's own look for a
    // newer worker goes to the network by design.
    await open(page);
    const sources = await page.evaluate(() =>
        [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")]
            .filter((entry) => new URL(entry.name).pathname !== "/sw.js")
            .map(
                (entry) =>
                    `${entry.name} ${(entry as PerformanceResourceTiming & { workerMatchedSourceType?: string }).workerMatchedSourceType}`,
            ),
    );
    expect(sources.length).toBeGreaterThan(3);
    for (const source of sources) expect(source).toMatch(/ cache$/);
    await context.setOffline(false);
});

test("the manifest makes the page installable", async ({ page, request }) => {
    await open(page);
    const href = await page.locator('link[rel="manifest"]').getAttribute("href");
    const manifest = await (await request.get(href!)).json();
    expect(manifest).toMatchObject({ name: expect.any(String), start_url: expect.any(String), display: "standalone" });
    const icons = manifest.icons as { src: string; sizes: string; purpose?: string }[];
    const offered = icons.map((icon) => `${icon.sizes} ${icon.purpose ?? "any"}`);
    for (const wanted of ["any any", "192x192 any", "512x512 any", "192x192 maskable", "512x512 maskable"])
        expect(offered).toContain(wanted);
    for (const icon of icons) {
        const answer = await request.get(icon.src);
        expect(answer.ok(), icon.src).toBe(true);
        // A PNG is as large as it says.
        if (icon.src.endsWith(".png")) {
            const png = await answer.body();
            expect(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.src).toBe(icon.sizes);
        }
    }
});

test("no request leaves the page's origin, and the policy forbids one", async ({ page }) => {
    const origin = new URL(test.info().project.use.baseURL!).origin;
    const elsewhere: string[] = [];
    page.on("request", (request) => {
        const url = new URL(request.url());
        if (url.protocol !== "blob:" && url.origin !== origin) elsewhere.push(request.url());
    });
    await open(page, "?semeno=8");
    await makeCharacter(page, { name: "Doma", race: "Kroll", profession: "Válečník", level: "6.úroveň", subprofession: "Šermíř" });
    await page.getByRole("button", { name: caption("Form2", "mnuZpet"), exact: true }).click();
    await page
        .getByRole("link", { name: caption("Form1", "mnuKostka"), exact: true })
        .first()
        .click();
    expect(elsewhere).toEqual([]);

    const refused = await page.evaluate(async () => {
        const violation = new Promise<string>((resolve) =>
            document.addEventListener("securitypolicyviolation", (event) => resolve(event.violatedDirective), { once: true }),
        );
        await fetch("http://localhost:9/").catch(() => undefined);
        return violation;
    });
    expect(refused).toBe("connect-src");
});

test("the heading and a word on loading are there before the script runs", async ({ page }) => {
    await page.route("**/app.*.js", (route) => route.abort());
    await page.goto("");
    await expect(page.getByRole("heading", { level: 1 })).toHaveText(siteData.windows.Form1.title);
    await expect(page).toHaveTitle(siteData.windows.Form1.title);
    await expect(page.getByRole("status")).toHaveText("Stránka se načítá…");
});
