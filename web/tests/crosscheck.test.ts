// The k-th Generuj of a seeded page is the k-th character of
// `tolem generuj --semeno N --pocet k` for the same input, byte for byte in
// the character file's compact JSON: every race, profession and level for
// each of several seeds (as the module offers them), with names that need
// escaping.
import { expect, type Page, test } from "@playwright/test";
import type { Tolem } from "tolem-wasm";
import { characterFile, loadModule, makeCharacter, open, tolem } from "./support";

declare const tolemModule: Tolem;

// The module is routed in beside the site; a service worker would answer for it.
test.use({ serviceWorkers: "block" });

interface RunChoice {
    race: string;
    profession: string;
    level: string;
    subprofessions: [string, string] | null;
}

// Every race, profession and level the module offers, so a new one is tested too.
async function everyInput(page: Page): Promise<RunChoice[]> {
    await open(page);
    await loadModule(page);
    return page.evaluate(() =>
        tolemModule.races().flatMap((race) =>
            tolemModule.professions().flatMap((profession) =>
                tolemModule.levels().map((level) => ({
                    race,
                    profession,
                    level,
                    subprofessions: level === tolemModule.sixthLevel() ? tolemModule.subprofessions(profession) : null,
                })),
            ),
        ),
    );
}

const names = ["Bořek", "<Jméno>", 'Zlá "Ruka" \\ 1', "Tab\tvnitř", "Drak 🐉", "", "ÆØÅ ß ŉ", "a\u2028b\u007f"];

const seeds = ["1", "2024", "18446744073709551615"];

for (const [s, seed] of seeds.entries()) {
    test(`seed ${seed}: every input as the command line makes it`, async ({ page }, info) => {
        test.skip(info.project.name !== "phone", "the rules do not depend on the screen; once is enough");
        test.setTimeout(600_000);
        const inputs = await everyInput(page);
        expect(inputs.length).toBeGreaterThan(0);
        for (const [i, { race, profession, level, subprofessions }] of inputs.entries()) {
            // A fresh page per input, one to three Generuj each: the j-th is
            // the j-th line of the command line's run.
            const count = 1 + ((i + s) % 3);
            const name = names[(i + s) % names.length] ?? "";
            const subprofession = subprofessions?.[(i + s) % 2];
            const args = ["generuj", "--rasa", race, "--povolani", profession, "--uroven", level, "--jmeno", name];
            if (subprofession) args.push("--subpovolani", subprofession);
            const expected = tolem(...args, "--semeno", seed, "--pocet", String(count))
                .trimEnd()
                .split("\n");
            await open(page, `?semeno=${seed}`);
            for (let k = 0; k < count; ++k) {
                await makeCharacter(page, { name, race, profession, level, subprofession });
                expect(await characterFile(page), `${args.join(" ")}, Generuj no. ${k + 1}`).toBe(expected[k]);
            }
        }
    });
}
