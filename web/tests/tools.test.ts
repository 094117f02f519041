// The tools against the command line: with the same seed the page throws the
// same dice and the same monster hit points, by the same notation and number rules.

import { expect, type Locator, type Page, test } from "@playwright/test";
import { caption, expectPhoneFriendly, open, siteData, tolem } from "./support";

const seed = "7";

function lines(output: string): string[] {
    return output.trimEnd().split("\n");
}

// The command line's refusal, or null when it answered.
function refusal(...args: string[]): string | null {
    try {
        tolem(...args);
        return null;
    } catch (error) {
        return String((error as { stderr: string }).stderr);
    }
}

// The reason beside the box, in a live region, as its description; the command
// line gives the same.
async function expectReason(page: Page, box: Locator, commandLine: string | null): Promise<void> {
    await expect(box).toHaveAttribute("aria-invalid", "true");
    const id = (await box.getAttribute("aria-describedby")) ?? "";
    const reason = page.locator(`[id="${id}"]`);
    await expect(reason).toHaveRole("status");
    await expect(reason).toBeVisible();
    const said = (await reason.textContent()) ?? "";
    expect(said).not.toBe("");
    await expect(box).toHaveAccessibleDescription(said);
    expect(commandLine).toContain(said);
}

async function expectNoReason(box: Locator): Promise<void> {
    await expect(box).not.toHaveAttribute("aria-invalid", "true");
    await expect(box).toHaveAccessibleDescription("");
}

function dice(page: Page) {
    return page.getByRole("region", { name: siteData.windows.Form9.title });
}

function monster(page: Page) {
    return page.getByRole("region", { name: siteData.windows.Form5.title });
}

const diceResult = (page: Page) => dice(page).getByRole("status", { name: `${caption("Form9", "Label1")} hodu`, exact: true });
const hitPoints = (page: Page) => monster(page).getByRole("status", { name: `${caption("Form5", "Label1")} životů`, exact: true });

async function throwByNotation(page: Page, expression: string): Promise<string> {
    await dice(page).getByLabel("Hod podle zápisu").fill(expression);
    await dice(page).getByRole("button", { name: "Hoď", exact: true }).click();
    return (await diceResult(page).textContent()) ?? "";
}

// The result names the throw as typed, without its spaces.
for (const [expression, shown] of [
    ["6", "6"],
    ["10", "10"],
    ["3k6+1", "3k6+1"],
    ["2K10-1", "2K10-1"],
    ["k6-1", "k6-1"],
    [" 4 k 8 ", "4k8"],
    ["100k1000+1000", "100k1000+1000"],
]) {
    test(`dice "${expression}" as the command line throws them`, async ({ page }) => {
        await open(page, `?semeno=${seed}`);
        const thrown: string[] = [];
        for (let i = 0; i < 4; ++i) thrown.push(await throwByNotation(page, expression));
        const expected = lines(tolem("kostka", expression, "--semeno", seed, "--pocet", "4"));
        expect(thrown).toEqual(expected.map((line) => `${shown} = ${line}`));
    });
}

test("the window's two dice buttons draw from the same sequence", async ({ page }) => {
    await open(page, `?semeno=${seed}`);
    const result = diceResult(page);
    const thrown: string[] = [];
    for (let i = 0; i < 3; ++i) {
        await dice(page)
            .getByRole("button", { name: caption("Form9", "Command1") })
            .click();
        thrown.push((await result.textContent()) ?? "");
    }
    expect(thrown).toEqual(lines(tolem("kostka", "6", "--semeno", seed, "--pocet", "3")).map((line) => `k6 = ${line}`));
    await dice(page)
        .getByRole("button", { name: caption("Form9", "Command2") })
        .click();
    await expect(result).toHaveText(/^k10 = ([1-9]|10)$/);
    await expectPhoneFriendly(page);
});

for (const expression of ["0k6", "101k6", "k1", "k1001", "3k6+1001", "3d6", "6k", "+3k6", "3k6+1+1", "-6", "x"]) {
    test(`dice "${expression}" refused with the command line's reason, said beside the box`, async ({ page }) => {
        await open(page, `?semeno=${seed}`);
        expect(await throwByNotation(page, expression)).toBe("");
        await expectReason(page, dice(page).getByLabel("Hod podle zápisu"), refusal("kostka", expression));
        // A good throw takes the reason away.
        expect(await throwByNotation(page, "k6")).toMatch(/^k6 = [1-6]$/);
        await expectNoReason(dice(page).getByLabel("Hod podle zápisu"));
    });
}

const vitalities: [string, string][] = [
    ["whole", "3"],
    ["decimal comma", "2,5"],
    ["decimal point", "2.5"],
    ["leading zeros", "007"],
    ["spaces a phone adds", "  7 "],
    ["spaces around a fraction", " 2,5 "],
    ["the largest exact", "900719925474099"],
    ["long with a fraction", "123456789012,5"],
    ["denormal", `0,${"0".repeat(310)}1`],
    ["below every denormal", `0,${"0".repeat(400)}1`],
];

for (const [what, vitality] of vitalities) {
    test(`monster hit points, ${what}, as the command line`, async ({ page }) => {
        await open(page, `?semeno=${seed}`);
        const hitPoints: string[] = [];
        for (let i = 0; i < 3; ++i) {
            await monster(page).getByLabel(caption("Form5", "Text1"), { exact: true }).fill(vitality);
            await monster(page)
                .getByRole("button", { name: caption("Form5", "Command1") })
                .click();
            hitPoints.push(
                (await monster(page)
                    .getByRole("status", { name: caption("Form5", "Label1") })
                    .textContent()) ?? "",
            );
        }
        expect(hitPoints).toEqual(lines(tolem("zivoty", vitality, "--semeno", seed, "--pocet", "3")));
    });
}

// Refused as the command line refuses them, with its reason.
const refusedVitalities: [string, string][] = [
    ["nothing", ""],
    ["letters", "abc"],
    ["exponent", "1e3"],
    ["a space inside", "2, 5"],
    ["negative", "-3"],
    ["negative with spaces", " -0,5 "],
    ["above the largest exact", "900719925474100"],
    ["beyond 64 bits", `1${"0".repeat(300)}`],
    ["too large for a double", "9".repeat(400)],
];

for (const [what, vitality] of refusedVitalities) {
    test(`no monster hit points, ${what}`, async ({ page }) => {
        await open(page, `?semeno=${seed}`);
        await monster(page).getByLabel(caption("Form5", "Text1"), { exact: true }).fill(vitality);
        await monster(page)
            .getByRole("button", { name: caption("Form5", "Command1") })
            .click();
        await expect(hitPoints(page)).toHaveText("");
        await expectReason(
            page,
            monster(page).getByLabel(caption("Form5", "Text1"), { exact: true }),
            refusal("zivoty", vitality, "--semeno", seed),
        );
    });
}

test("the experience table shows each profession's eighteen levels, picked by name", async ({ page }) => {
    await open(page);
    const section = page.getByRole("region", { name: caption("Form1", "mnuTabulka") });
    const picker = section.getByRole("combobox");
    const professions = await picker.locator("option").allTextContents();
    expect(professions).toHaveLength(5);
    const headings = (siteData as unknown as { experienceHeadings: Record<string, string> }).experienceHeadings;
    for (const profession of professions) {
        await picker.selectOption(profession);
        // One table at a time, so that it fits a phone at any text size.
        const table = section.getByRole("table");
        await expect(table).toHaveCount(1);
        await expect(table.locator("caption")).toHaveText(profession);
        await expect(section.getByRole("group", { name: profession, exact: true })).toBeVisible();
        await expect(table.getByRole("columnheader")).toHaveText([headings.level, headings.experience, headings.price]);
        await expect(table.locator("tbody tr")).toHaveCount(18);
        // The sixth level's row is what a sixth-level character starts with.
        const made = JSON.parse(tolem("generuj", "--rasa", "Elf", "--povolani", profession, "--uroven", "6", "--semeno", "1"));
        const sixth = table.locator("tbody tr").nth(5);
        await expect(sixth.getByRole("rowheader")).toHaveText("6");
        await expect(sixth.getByRole("cell").first()).toHaveText(made.postava.Zkusenost.replace(" ", ""));
    }
    await expectPhoneFriendly(page);
});

test("the help names the controls and the seed", async ({ page }) => {
    await open(page);
    const help = page.getByRole("region", { name: siteData.windows.Form8.title });
    await expect(help).toContainText(caption("Form1", "Command1"));
    await expect(help).toContainText("?semeno=");
    await expect(help).toContainText(siteData.windows.Form8.controls.Label7.text);
});

test("no two controls or results share a name", async ({ page }) => {
    await open(page);
    const names = await page.evaluate(() =>
        Array.from(document.querySelectorAll("button, output, input, select"), (control) => {
            if (!control.checkVisibility()) return null;
            const labelled = control.getAttribute("aria-label");
            const label = (control as HTMLInputElement).labels?.[0]?.textContent;
            return labelled ?? label ?? control.textContent ?? "";
        }),
    );
    const twice = names.filter((name, i) => name !== null && names.indexOf(name) !== i);
    expect(twice).toEqual([]);
    // Each still begins with what it shows.
    await expect(monster(page).getByRole("button", { name: caption("Form5", "Command1") })).toHaveAccessibleName(/^Generuj /);
});
