// The page as a table serves it, over plain http as the phones get it: the
// table's token kept from the address, "Poslat vypravěči" against a fake
// table (its API routed here) with each of its answers, and every feature
// working without what a page that is not a secure context lacks.
import { readFileSync } from "node:fs";
import AxeBuilder from "@axe-core/playwright";
import { expect, type Page, type Route, test } from "@playwright/test";
import { caption, characterFile, inTemporaryFolder, makeCharacter, siteData } from "./support";

const { apiPath, tokenHeader, fragmentPrefix, outcomes } = siteData.table;
const token = "AbCdEfGhIjKlMnOpQrStUv";
const send = "Poslat vypravěči";
const hero = { name: "Rovena", race: "Elf", profession: "Kouzelník", level: "1.úroveň" };

// A name the browser resolves to this machine without making the page a
// secure context, as a phone's http://192.168.x.y is not one.
const lanName = "stul.test";
test.use({
    launchOptions: {
        executablePath: process.env.TOLEM_CHROMIUM ?? "/usr/bin/chromium",
        args: ["--no-sandbox", `--host-resolver-rules=MAP ${lanName} 127.0.0.1`],
    },
});

function lanAddress(): string {
    const served = new URL(test.info().project.use.baseURL!);
    return `http://${lanName}:${served.port}/`;
}

async function openTable(page: Page, fragment = `#${fragmentPrefix}${token}`): Promise<void> {
    await page.goto(`${lanAddress()}?semeno=3${fragment}`);
    await expect(page.locator("body[data-ready]")).toBeAttached();
}

interface Posted {
    headers: Record<string, string>;
    body: Buffer | null;
}

// The table's API as the test plays it: each post answered by `post`, each
// question about the outcome by the next of `states` (the last one repeats).
async function fakeTable(
    page: Page,
    post: (route: Route) => Promise<void>,
    states: string[] = [],
): Promise<{ posts: Posted[]; polls: string[] }> {
    const seen = { posts: [] as Posted[], polls: [] as string[] };
    // Counted in the page as they are asked: a routed request may reach the
    // test only after the faked clock has run on.
    await page.addInitScript((path) => {
        const fetched = window.fetch;
        const counter = window as unknown as { asked: number };
        counter.asked = 0;
        window.fetch = (input, init) => {
            if (String(input).startsWith(`${path}/`)) counter.asked += 1;
            return fetched(input, init);
        };
    }, apiPath);
    await page.route(`**${apiPath}`, async (route) => {
        seen.posts.push({ headers: route.request().headers(), body: route.request().postDataBuffer() });
        await post(route);
    });
    await page.route(`**${apiPath}/*`, async (route) => {
        seen.polls.push(route.request().headers()[tokenHeader.toLowerCase()] ?? "");
        const state = states[Math.min(seen.polls.length - 1, states.length - 1)];
        await route.fulfill({ status: 200, json: { stav: state } });
    });
    return seen;
}

const asked = (page: Page): Promise<number> => page.evaluate(() => (window as unknown as { asked: number }).asked);

const accepting = (route: Route): Promise<void> => route.fulfill({ status: 202, json: { id: "abc123", stav: outcomes.waiting } });

test("the token is kept for the address and leaves the address bar; the page says who serves it", async ({ page }) => {
    await openTable(page);
    expect(new URL(page.url()).hash).toBe("");
    expect(await page.evaluate(() => window.isSecureContext)).toBe(false);
    await expect(page.locator("#start-note")).toHaveText("Stránku posílá počítač vypravěče.");
    await makeCharacter(page, hero);
    await expect(page.getByRole("button", { name: send })).toBeVisible();

    // A place on the page, a reload and a character link keep the table.
    await page.goto(`${lanAddress()}#tools`);
    await page.reload();
    await expect(page.locator("body[data-ready]")).toBeAttached();
    await page.getByRole("button", { name: "Ukázat postavu", exact: true }).click();
    await expect(page.getByRole("button", { name: send })).toBeVisible();
    await page.getByRole("button", { name: "Sdílet", exact: true }).click();
    const link = await page.getByLabel("Odkaz", { exact: true }).inputValue();
    await page.goto("about:blank");
    await page.goto(link);
    await expect(page.locator("#sheet")).toBeVisible();
    await expect(page.getByRole("button", { name: send })).toBeVisible();
});

test("without a table's token the sheet has no send button and the usual note", async ({ page }) => {
    for (const fragment of ["", `#${fragmentPrefix}`, `#${fragmentPrefix}není token`]) {
        await openTable(page, fragment);
        await expect(page.locator("#start-note"), fragment).toContainText("není zabezpečená");
        await makeCharacter(page, hero);
        await expect(page.getByRole("button", { name: send }), fragment).toHaveCount(0);
    }
});

test("a sent character waits, then is accepted; the file is the one Uložit saves, the token goes along", async ({ page }) => {
    await page.clock.install();
    const table = await fakeTable(page, accepting, [outcomes.waiting, outcomes.waiting, outcomes.accepted]);
    await openTable(page);
    await makeCharacter(page, hero);
    const saving = page.waitForEvent("download");
    await page.getByRole("button", { name: caption("Form2", "mnuUlozitPostavu"), exact: true }).click();
    const saved = readFileSync((await (await saving).path())!);

    const button = page.getByRole("button", { name: send });
    const status = page.locator("#table-status");
    await button.click();
    await expect(status).toHaveText("Odesláno, vypravěč ji vidí.");
    expect(table.posts).toHaveLength(1);
    expect(table.posts[0]!.headers[tokenHeader.toLowerCase()]).toBe(token);
    expect(table.posts[0]!.body?.equals(saved)).toBe(true);
    await expect(status).toHaveAttribute("role", "status");

    await page.clock.runFor(2_000);
    await expect(status).toHaveText("Čeká na vypravěče.");
    await page.clock.runFor(2_000);
    await expect(status).toHaveText("Čeká na vypravěče.");
    await page.clock.runFor(2_000);
    await expect(status).toHaveText(`Přijato: postava ${hero.name} je v družině vypravěče.`);
    expect(table.polls).toEqual([token, token, token]);
    expect((await new AxeBuilder({ page }).analyze()).violations.map((violation) => violation.id)).toEqual([]);
    // An answer ends the asking; nothing took the focus from the button.
    await page.clock.runFor(10_000);
    expect(await asked(page)).toBe(3);
    await expect(button).toBeFocused();

    // Changed and sent again: the same flow, with the new file.
    await page.getByRole("button", { name: caption("Form2", "mnuZpet"), exact: true }).click();
    await makeCharacter(page, { ...hero, name: "Rovena II" });
    await page.getByRole("button", { name: send }).click();
    await expect(status).toHaveText("Odesláno, vypravěč ji vidí.");
    expect(JSON.parse(table.posts[1]!.body!.toString()).postava.Jmeno).toBe("Rovena II");
});

const decisions = [
    { state: outcomes.refused, says: `Odmítnuto: vypravěč postavu ${hero.name} nepřijal.` },
    { state: outcomes.dropped, says: `Stůl se zavřel dřív, než vypravěč postavu ${hero.name} přijal.` },
];
for (const { state, says } of decisions) {
    test(`the game master's answer reaches the phone: ${state}`, async ({ page }) => {
        await page.clock.install();
        await fakeTable(page, accepting, [state]);
        await openTable(page);
        await makeCharacter(page, hero);
        await page.getByRole("button", { name: send }).click();
        await expect(page.locator("#table-status")).toHaveText("Odesláno, vypravěč ji vidí.");
        await page.clock.runFor(2_000);
        await expect(page.locator("#table-status")).toHaveText(says);
    });
}

const refusals: { what: string; answer: (route: Route) => Promise<void>; says: string }[] = [
    {
        what: "403",
        answer: (r) => r.fulfill({ status: 403, json: { chyba: "Neplatný klíč stolu." } }),
        says: "Neplatný klíč stolu. Načtěte znovu kód QR, který ukazuje stůl.",
    },
    {
        what: "413",
        answer: (r) => r.fulfill({ status: 413, json: { chyba: "Soubor je větší než 1 MiB." } }),
        says: "Soubor je větší než 1 MiB.",
    },
    {
        what: "422 with the reader's reason",
        answer: (r) => r.fulfill({ status: 422, json: { chyba: "Pole „Sila“ není číslo." } }),
        says: "Pole „Sila“ není číslo.",
    },
    {
        what: "429",
        answer: (r) =>
            r.fulfill({
                status: 429,
                headers: { "Retry-After": "30" },
                json: { chyba: "Příliš mnoho postav najednou, zkuste to za chvíli." },
            }),
        says: "Příliš mnoho postav najednou, zkuste to za chvíli.",
    },
    {
        what: "an answer that is not the table's",
        answer: (r) => r.fulfill({ status: 502, body: "<h1>Bad gateway</h1>" }),
        says: "Stůl odpověděl chybou 502.",
    },
    {
        what: "network down",
        answer: (r) => r.abort("internetdisconnected"),
        says: "počítač vypravěče neodpovídá. Je telefon na stejné síti Wi-Fi a stůl ještě běží?",
    },
];
test("each refusal says the table's Czech reason, and nothing is asked afterwards", async ({ page }) => {
    await page.clock.install();
    let answer = refusals[0]!.answer;
    const table = await fakeTable(page, (route) => answer(route), [outcomes.accepted]);
    await openTable(page);
    await makeCharacter(page, hero);
    for (const refusal of refusals) {
        answer = refusal.answer;
        await page.getByRole("button", { name: send }).click();
        await expect(page.locator("#table-status"), refusal.what).toHaveText(`Postavu nelze poslat: ${refusal.says}`);
    }
    await page.clock.runFor(10_000);
    expect(await asked(page)).toBe(0);
    expect(table.posts).toHaveLength(refusals.length);
});

test("a hidden page stops asking and asks again when it is seen", async ({ page }) => {
    await page.clock.install();
    await fakeTable(page, accepting, [outcomes.waiting, outcomes.accepted]);
    await openTable(page);
    await makeCharacter(page, hero);
    await page.getByRole("button", { name: send }).click();
    await expect(page.locator("#table-status")).toHaveText("Odesláno, vypravěč ji vidí.");
    const visibility = (hidden: boolean): Promise<void> =>
        page.evaluate((hidden) => {
            Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
            document.dispatchEvent(new Event("visibilitychange"));
        }, hidden);
    await visibility(true);
    await page.clock.runFor(30_000);
    expect(await asked(page)).toBe(0);
    await visibility(false);
    await expect(page.locator("#table-status")).toHaveText("Čeká na vypravěče.");
    await page.clock.runFor(2_000);
    await expect(page.locator("#table-status")).toHaveText(`Přijato: postava ${hero.name} je v družině vypravěče.`);
});

test("a page that is not a secure context opens, saves, keeps a party and shares without what it lacks", async ({ page }) => {
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    await openTable(page);
    expect(
        await page.evaluate(() => ({
            worker: "serviceWorker" in navigator,
            clipboard: "clipboard" in navigator,
            subtle: globalThis.crypto.subtle !== undefined,
            uuid: "randomUUID" in globalThis.crypto,
        })),
    ).toEqual({ worker: false, clipboard: false, subtle: false, uuid: false });
    await makeCharacter(page, hero);
    const file = await characterFile(page);

    await inTemporaryFolder(async (folder) => {
        const saving = page.waitForEvent("download");
        await page.getByRole("button", { name: caption("Form2", "mnuUlozitPostavu"), exact: true }).click();
        const saved = `${folder}/postava.tolem`;
        await (await saving).saveAs(saved);
        await page.getByRole("button", { name: caption("Form2", "mnuZpet"), exact: true }).click();
        const chooser = page.waitForEvent("filechooser");
        await page.getByRole("button", { name: caption("Form2", "mnuOtevritPostavu"), exact: true }).click();
        await (await chooser).setFiles(saved);
        await expect(page.locator("#sheet")).toBeVisible();
        expect(await characterFile(page)).toBe(file);
    });

    await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
    await expect(page.locator("#druzina tbody.member")).toHaveCount(1);

    await page.getByRole("button", { name: caption("Form2", "mnuKopirovatText"), exact: true }).click();
    await expect(page.getByRole("textbox", { name: "Postava jako text" })).toBeFocused();
    await page.getByRole("button", { name: "Sdílet", exact: true }).click();
    await expect(page.locator(".qr-code")).toBeVisible();
    await page.getByRole("button", { name: "Kopírovat odkaz", exact: true }).click();
    await expect(page.getByLabel("Odkaz", { exact: true })).toBeFocused();
    expect(errors).toEqual([]);
});
