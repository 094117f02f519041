// What the tests share: the desktop's captions as the build wrote them, the
// real command-line program, and the flow driven as a user drives it.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, type Page } from "@playwright/test";
import { desktopProgram, repository, siteData as siteDataFile, webSite, webWasm } from "../build-folders.mjs";

export { repository, webSite, webWasm };

export const siteData = JSON.parse(readFileSync(siteDataFile, "utf8")) as typeof import("tolem-site-data").default;

export function caption<F extends keyof CaptionKeys>(form: F, control: CaptionKeys[F]): string {
    const row = siteData.windows[form].controls[control];
    return row.name ?? row.text;
}

// A folder of its own in the temporary directory for `work`, removed afterwards
// however the work ends.
export async function inTemporaryFolder(work: (folder: string) => Promise<void>): Promise<void> {
    const folder = mkdtempSync(join(tmpdir(), "tolem-web-"));
    try {
        await work(folder);
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}

// Qt's run-time folder for the program, one per test process: without one Qt
// makes its own in the temporary directory and leaves it there.
let runtime: string | undefined;
function runtimeFolder(): string {
    if (runtime === undefined) {
        const made = mkdtempSync(join(tmpdir(), "tolem-runtime-"));
        process.on("exit", () => rmSync(made, { recursive: true, force: true }));
        runtime = made;
    }
    return runtime;
}

// The desktop program the tests run: the one CTest names, else the build's.
export const program = process.env.TOLEM_BINARY ?? desktopProgram;

// The command line's answer, standard output as text.
export function tolem(...args: string[]): string {
    return execFileSync(program, args, {
        encoding: "utf8",
        env: { ...process.env, QT_QPA_PLATFORM: "offscreen", XDG_RUNTIME_DIR: runtimeFolder() },
        stdio: ["ignore", "pipe", "pipe"],
    });
}

// What `tolem export LINK` says on refusing it, without the program's name.
export function commandLineRefusal(link: string): string {
    try {
        tolem("export", link);
    } catch (error) {
        return String((error as { stderr: string }).stderr)
            .replace(/^tolem: /, "")
            .trimEnd();
    }
    throw new Error(`the command line opened ${link}`);
}

export async function open(page: Page, query = ""): Promise<void> {
    await page.goto(query);
    await expect(page.locator("body[data-ready]")).toBeAttached();
}

export interface Input {
    name: string;
    race: string;
    profession: string;
    level: string;
    subprofession?: string; // at the sixth level
}

// Generuj, the sub-profession, Podívat: the sheet is open afterwards.
export async function makeCharacter(page: Page, input: Input): Promise<void> {
    const form = page.locator("#run");
    await form.getByLabel(caption("Form1", "Text1"), { exact: true }).fill(input.name);
    await form.getByLabel(caption("Form1", "Combo1"), { exact: true }).selectOption(input.race);
    await form.getByLabel(caption("Form1", "Combo2"), { exact: true }).selectOption(input.profession);
    await form.getByLabel(caption("Form1", "Combo3"), { exact: true }).selectOption(input.level);
    await form.getByRole("button", { name: caption("Form1", "Command1"), exact: true }).click();
    if (input.subprofession) await page.getByRole("button", { name: input.subprofession, exact: true }).click();
    await page.getByRole("button", { name: caption("Form7", "Command1"), exact: true }).click();
    await expect(page.getByRole("heading", { name: siteData.windows.Form2.title })).toBeFocused();
}

// The page's own module, loaded beside the page for calls the page makes on
// a user's click: window.tolemModule once this returns.
export async function loadModule(page: Page): Promise<void> {
    await page.route("**/module-under-test.mjs", (route) =>
        route.fulfill({ path: `${webWasm}/web/tolem.mjs`, contentType: "text/javascript" }),
    );
    // The site holds the module under its digest's name only: the plain name is routed beside it.
    await page.route("**/tolem.wasm", (route) => route.fulfill({ path: `${webWasm}/web/tolem.wasm`, contentType: "application/wasm" }));
    await page.evaluate(async () => {
        const { default: createTolem } = await import(`${location.origin}/module-under-test.mjs`);
        (window as unknown as { tolemModule: unknown }).tolemModule = await createTolem();
    });
}

export async function characterFile(page: Page): Promise<string> {
    return (await page.locator("#sheet").getAttribute("data-character-file")) ?? "";
}

// No horizontal scrolling, every visible control at least 44 px each way.
export async function expectPhoneFriendly(page: Page): Promise<void> {
    const { scrollWidth, width } = await page.evaluate(() => ({
        scrollWidth: document.scrollingElement!.scrollWidth,
        width: window.innerWidth,
    }));
    expect(scrollWidth).toBeLessThanOrEqual(width);
    const small = await page.evaluate(() =>
        Array.from(document.querySelectorAll<HTMLElement>("a, button, input, select"))
            .filter((control) => control.offsetParent !== null && !control.classList.contains("skip"))
            .map((control) => ({ what: control.outerHTML.slice(0, 80), box: control.getBoundingClientRect() }))
            .filter(({ box }) => box.width < 44 || box.height < 44)
            .map(({ what, box }) => `${what} ${box.width}×${box.height}`),
    );
    expect(small).toEqual([]);
}
