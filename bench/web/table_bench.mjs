// The page as a table serves it: `tolem stul` on loopback, Debian's Chromium
// at 360×640 with touch and the CPU slowed 4×, a fresh browser profile each
// round:
//   load   navigation to the first usable Generuj (the "tolem-ready" mark),
//          with the phone profile's network (1.6 Mbit/s, 150 ms round
//          trips) and an empty cache;
//   send   a tap on "Poslat vypravěči" (the event's own time stamp) to the
//          line `tolem stul` prints for the character, on loopback without
//          the network's slowing. The goals are in goals.mjs.
// Usage: node bench/web/table_bench.mjs TOLEM SITE [ROUNDS] (at most 10
// rounds: the table takes ten characters a minute from one address)
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { siteData } from "../../web/build-folders.mjs";
import { figure, goals } from "./goals.mjs";

const web = fileURLToPath(new URL("../../web/", import.meta.url));
const { chromium } = createRequire(web)("playwright-core");
const [program, site, roundsText] = process.argv.slice(2);
const rounds = Math.min(Number(roundsText ?? 5), 10);
const screen = { width: 360, height: 640 };
// Where the page posts, as the build told it.
const { apiPath } = JSON.parse(readFileSync(siteData, "utf8")).table;


const port = await new Promise((resolve) => {
    const probe = createServer().listen(0, "127.0.0.1", () => {
        const { port } = probe.address();
        probe.close(() => resolve(port));
    });
});
const folder = mkdtempSync(join(tmpdir(), "tolem-table-bench-"));
const table = spawn(program, ["stul", "--port", String(port), "--adresa", "127.0.0.1", "--druzina", join(folder, "druzina.tolem")], {
    env: { ...process.env, QT_QPA_PLATFORM: "offscreen", XDG_CONFIG_HOME: folder, XDG_RUNTIME_DIR: folder, TOLEM_SITE: site },
});
// Each line the table prints, with the wall clock's time when it came.
let printed = "";
const arrivals = [];
table.stdout.setEncoding("utf8").on("data", (chunk) => {
    printed += chunk;
    for (const line of chunk.split("\n")) if (line.startsWith("Přišla postava")) arrivals.push(performance.timeOrigin + performance.now());
});
table.stderr.pipe(process.stderr);
const link = await new Promise((resolve, reject) => {
    const look = () => {
        const found = printed.match(/http:\/\/\S+#\S+/);
        if (found) resolve(found[0]);
        else if (table.exitCode !== null) reject(new Error(printed));
        else setTimeout(look, 20);
    };
    look();
});

const browser = await chromium.launch({ executablePath: process.env.TOLEM_CHROMIUM ?? "/usr/bin/chromium", args: ["--no-sandbox"] });

const phoneNetwork = { offline: false, latency: 150, downloadThroughput: 1_600_000 / 8, uploadThroughput: 750_000 / 8 };
const loopback = { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };

async function phonePage(context) {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", phoneNetwork);
    return { page, cdp };
}

// From the tap's time stamp, on the wall clock, to the table's line.
async function tapToArrival(page) {
    await page.locator("#run").getByRole("button", { name: "Generuj", exact: true }).click();
    await page.getByRole("button", { name: "Podívat", exact: true }).click();
    const send = page.getByRole("button", { name: "Poslat vypravěči", exact: true });
    await page.evaluate(() => {
        window.tapped = new Promise((done) =>
            document.addEventListener("click", (event) => done(performance.timeOrigin + event.timeStamp), { capture: true, once: true }),
        );
    });
    const before = arrivals.length;
    await send.tap();
    const tapped = await page.evaluate(() => window.tapped);
    while (arrivals.length === before) await new Promise((done) => setTimeout(done, 5));
    // The table's 202, as the page's own timing saw it: what is left is the save.
    const answered = await page.evaluate(
        (path) => performance.timeOrigin + performance.getEntriesByType("resource").find((entry) => entry.name.endsWith(path))?.responseEnd ?? Number.NaN,
        apiPath,
    );
    return { arrival: arrivals[before] - tapped, answer: answered - tapped };
}

try {
    const loads = [];
    const sends = [];
    const answers = [];
    for (let i = 0; i < rounds; ++i) {
        const context = await browser.newContext({ viewport: screen, isMobile: true, hasTouch: true });
        const { page, cdp } = await phonePage(context);
        await page.goto(link);
        await page.waitForSelector("body[data-ready]");
        loads.push(await page.evaluate(() => performance.getEntriesByName("tolem-ready")[0].startTime));
        await cdp.send("Network.emulateNetworkConditions", loopback);
        await page.getByLabel("Rasa", { exact: true }).selectOption("Člověk");
        await page.getByLabel("Povolání", { exact: true }).selectOption("Válečník");
        await page.getByLabel("Úroveň", { exact: true }).selectOption({ index: 1 });
        const { arrival, answer } = await tapToArrival(page);
        sends.push(arrival);
        answers.push(answer);
        await context.close();
    }
    figure("page from the table to a usable Generuj", loads, goals.tableLoad);
    figure("tap on Poslat vypravěči to the line of tolem stul", sends, goals.tableSend);
    figure("  of which to the table's answer (202) in the page", answers, goals.tableSend);
} finally {
    await browser.close();
    table.kill("SIGINT");
    await new Promise((done) => table.once("exit", done));
    rmSync(folder, { recursive: true, force: true });
}
