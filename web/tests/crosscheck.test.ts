// The k-th Generuj of a seeded page is the k-th character of
// `tolem generuj --semeno N --pocet k` for the same input, byte for byte in
// the character file's compact JSON: every race, profession and level for
// each of several seeds, with names that need escaping.
import { expect, test } from "@playwright/test";
import { characterFile, makeCharacter, open, tolem } from "./support";

const races = ["Elf", "Hobit", "Kudůk", "Kroll", "Člověk", "Barbar", "Trpaslík"];
const subprofessions: Record<string, [string, string]> = {
    Válečník: ["Bojovník", "Šermíř"],
    Hraničář: ["Druid", "Chodec"],
    Kouzelník: ["Mág", "Čaroděj"],
    Alchymista: ["Pyrofor", "Theurhg"],
    Zloděj: ["Lupič", "Sicco"],
};
const levels = ["1.úroveň", "6.úroveň"];
const names = ["Bořek", "<Jméno>", 'Zlá "Ruka" \\ 1', "Tab\tvnitř", "Drak 🐉", "", "ÆØÅ ß ŉ", "a\u2028b\u007f"];

const seeds = ["1", "2024", "18446744073709551615"];

for (const [s, seed] of seeds.entries()) {
    test(`seed ${seed}: all 70 inputs as the command line makes them`, async ({ page }, info) => {
        test.skip(info.project.name !== "phone", "the rules do not depend on the screen; once is enough");
        test.setTimeout(600_000);
        const inputs = races.flatMap((race) =>
            Object.keys(subprofessions).flatMap((profession) => levels.map((level) => ({ race, profession, level }))),
        );
        for (const [i, { race, profession, level }] of inputs.entries()) {
            // A fresh page per input, one to three Generuj each: the j-th is
            // the j-th line of the command line's run.
            const count = 1 + ((i + s) % 3);
            const name = names[(i + s) % names.length];
            const subprofession = level === "6.úroveň" ? subprofessions[profession][(i + s) % 2] : undefined;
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
