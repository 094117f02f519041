// The page's unseeded source, as every player who gives no seed meets it:
// each draw within 0 <= r < 1 and every value of a span reached. The rolls
// clamp what they get, so only the raw draws show a source that returns 0,
// or 1 and more.
import { expect, test } from "@playwright/test";
import { open, webWasm } from "./support";

test.use({ serviceWorkers: "block" });

test("the browser's source draws within 0 to 1 and reaches every value of a span", async ({ page }) => {
    await open(page);
    await page.route("**/crypto-draws-under-test.mjs", (route) =>
        route.fulfill({ path: `${webWasm}/web/crypto-draws.mjs`, contentType: "text/javascript" }),
    );
    await page.route("**/crypto-draws.wasm", (route) => route.fulfill({ path: `${webWasm}/web/crypto-draws.wasm` }));
    // A span of 100 missed by 4000 fair draws: at most 100 * 0.99^4000 < 1e-15.
    const span = 100;
    const draws: number[] = await page.evaluate(async () => {
        const { default: create } = await import(`${location.origin}/crypto-draws-under-test.mjs`);
        return (await create()).draws(4000);
    });
    expect(draws).toHaveLength(4000);
    expect(draws.filter((r) => !(r >= 0 && r < 1))).toEqual([]);
    const seen = new Set(draws.map((r) => Math.floor(r * span)));
    expect(Array.from({ length: span }, (_, value) => value).filter((value) => !seen.has(value))).toEqual([]);
});
