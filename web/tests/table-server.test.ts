// A phone at a real table: `tolem stul` serves the page, a phone-sized
// browser opens the address it prints, makes a character and sends it, and
// the party file then holds that very character. Served on an address other
// than loopback, as a phone sees it (127.0.0.1 counts as a secure context).
import { type ChildProcessWithoutNullStreams, execFileSync, spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { networkInterfaces } from "node:os";
import { join } from "node:path";
import { expect, test } from "@playwright/test";
import { inTemporaryFolder, makeCharacter, program, siteData, tolem, webSite } from "./support";

const dummy = { name: "tolem0", address: "10.77.0.1" };

interface Place {
    address: string;
    removed?: () => void;
    // Why the page is tried on loopback, where it is a secure context.
    loopbackBecause?: string;
}

function ip(...args: string[]): void {
    execFileSync("ip", args, { stdio: "ignore" });
}

// A dummy interface of our own where we may make one; else an address this
// machine already has; else loopback, said why.
function tablePlace(): Place {
    if (process.getuid?.() === 0) {
        try {
            ip("link", "add", dummy.name, "type", "dummy");
            try {
                ip("addr", "add", `${dummy.address}/24`, "dev", dummy.name);
                ip("link", "set", dummy.name, "up");
            } catch (error) {
                ip("link", "del", dummy.name);
                throw error;
            }
            return { address: dummy.address, removed: () => ip("link", "del", dummy.name) };
        } catch {
            // No dummy interfaces here (a container without the module): an address the machine has will do.
        }
    }
    for (const entries of Object.values(networkInterfaces()))
        for (const entry of entries ?? [])
            if (entry.family === "IPv4" && !entry.internal && !entry.address.startsWith("169.254.")) return { address: entry.address };
    return {
        address: "127.0.0.1",
        loopbackBecause: "no address but loopback, and no dummy interface could be made (it needs root and the kernel's dummy module)",
    };
}

function freePort(): Promise<number> {
    return new Promise((resolve, reject) => {
        const probe = createServer();
        probe.once("error", reject);
        probe.listen(0, "127.0.0.1", () => {
            const { port } = probe.address() as { port: number };
            probe.close(() => resolve(port));
        });
    });
}

// What the table prints, as it comes; `until` waits for a line matching `pattern`.
function output(table: ChildProcessWithoutNullStreams): { text: () => string; until: (pattern: RegExp) => Promise<RegExpMatchArray> } {
    let text = "";
    const waiting: (() => void)[] = [];
    table.stdout.setEncoding("utf8").on("data", (chunk: string) => {
        text += chunk;
        for (const wake of waiting.splice(0)) wake();
    });
    table.stderr.setEncoding("utf8").on("data", (chunk: string) => {
        text += chunk;
    });
    const until = (pattern: RegExp): Promise<RegExpMatchArray> =>
        new Promise((resolve, reject) => {
            const look = (): void => {
                const found = text.match(pattern);
                if (found) resolve(found);
                else if (table.exitCode !== null) reject(new Error(`tolem stul ended: ${text}`));
                else waiting.push(look);
            };
            table.once("exit", look);
            look();
        });
    return { text: () => text, until };
}

test("a phone sends a character to tolem stul and the party holds it field for field", async ({ browser }, info) => {
    test.skip(info.project.name !== "phone", "a phone's test");
    const place = tablePlace();
    if (place.loopbackBecause) info.annotations.push({ type: "loopback", description: place.loopbackBecause });
    try {
        await inTemporaryFolder(async (folder) => {
            const party = join(folder, "druzina.tolem");
            const port = await freePort();
            const table = spawn(program, ["stul", "--port", String(port), "--adresa", place.address, "--druzina", party], {
                env: {
                    ...process.env,
                    QT_QPA_PLATFORM: "offscreen",
                    XDG_CONFIG_HOME: join(folder, "config"),
                    XDG_RUNTIME_DIR: folder,
                    TOLEM_SITE: process.env.TOLEM_SITE ?? webSite,
                },
            });
            const printed = output(table);
            try {
                const [link] = await printed.until(/http:\/\/\S+#\S+/);
                expect(link!.startsWith(`http://${place.address}:${port}/#${siteData.table.fragmentPrefix}`), link).toBe(true);
                const phone = await browser.newContext({ viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true });
                const page = await phone.newPage();
                const sent: Buffer[] = [];
                page.on("request", (request) => {
                    if (request.method() === "POST") sent.push(request.postDataBuffer()!);
                });
                await page.goto(link!);
                await expect(page.locator("body[data-ready]")).toBeAttached();
                expect(new URL(page.url()).hash).toBe("");
                if (!place.loopbackBecause) {
                    expect(await page.evaluate(() => window.isSecureContext)).toBe(false);
                    await expect(page.locator("#start-note")).toHaveText("Stránku posílá počítač vypravěče.");
                }
                await makeCharacter(page, { name: "Vendelín", race: "Trpaslík", profession: "Válečník", level: "1.úroveň" });
                await page.getByRole("button", { name: "Poslat vypravěči" }).click();
                await printed.until(/Přišla postava „Vendelín“/);
                await expect(page.locator("#table-status")).toHaveText("Přijato: postava Vendelín je v družině vypravěče.");
                await phone.close();

                expect(sent).toHaveLength(1);
                const file = join(folder, "poslana.tolem");
                writeFileSync(file, sent[0]!);
                expect(tolem("export", party)).toBe(tolem("export", file));
            } finally {
                table.kill("SIGINT");
                await printed.until(/Stůl ukončen\./).catch(() => undefined);
            }
            expect(table.exitCode ?? (await new Promise((done) => table.once("exit", done)))).toBe(0);
        });
    } finally {
        place.removed?.();
    }
});
