// The page as a phone meets it, in Debian's Chromium at 360×640 with the CPU
// slowed 4× and the network at 1.6 Mbit/s with 150 ms round trips, served as
// a static host serves it (gzip, Cache-Control: max-age=600):
//   first visit  navigation to the first usable Generuj (the "tolem-ready"
//                mark) with an empty cache;
//   return       the same on the next visit;
//   kept sheet   a reload of the page showing a sheet (a tab the phone
//                discarded) to that sheet painted;
//   taps         a tap on "Generuj" to the painted confirmation and on
//                "Podívat" to the painted sheet, each from its event's time
//                stamp: the median of all and the worst round's median;
//   height       the page after Generuj and Podívat, in phone screens, up to
//                the tools;
//   link         a character's link opened in a new tab with the network off,
//                after one earlier visit, to the painted sheet;
//   life tap     a tap on a member's "−" with eight characters in the party to
//                its Životy painted;
//   party print  a click on "Tisk družiny" with eight characters in the party
//                to the document the print dialog gets, laid out;
//   hostile      a link to a decompression bomb and one to a name of 900 000
//                characters opened on a ready page: the longest task of the
//                page's thread, and the time to the refusal.
// The goals are in goals.mjs.
// Usage: node bench/web/phone_bench.mjs SITE [ROUNDS]
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { extname, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { figure, goals, median } from "./goals.mjs";

const web = fileURLToPath(new URL("../../web/", import.meta.url));
const { chromium } = createRequire(web)("playwright-core");
const [site, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText ?? 5);
const screen = { width: 360, height: 640 };

const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".png": "image/png",
};

// A static host: every file gzipped once, kept for ten minutes by the browser.
const root = resolve(site);
const gzipped = new Map();
const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? "/", "http://host").pathname);
    const file = resolve(root, `.${path.endsWith("/") ? `${path}index.html` : path}`);
    if (!file.startsWith(root + sep)) return response.writeHead(403).end();
    try {
        if (!gzipped.has(file)) gzipped.set(file, zlib.gzipSync(await readFile(file), { level: 9 }));
    } catch {
        return response.writeHead(404).end();
    }
    response.writeHead(200, {
        "Content-Type": types[extname(file)] ?? "application/octet-stream",
        "Content-Encoding": "gzip",
        "Cache-Control": "max-age=600",
    });
    response.end(gzipped.get(file));
});
// A free port: several checkouts may measure at once.
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
    executablePath: process.env.TOLEM_CHROMIUM ?? "/usr/bin/chromium",
    args: ["--no-sandbox"],
});


// A phone: its screen, touch, the slowed CPU and network on every page.
async function phonePage(context, offline = false) {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", {
        offline,
        latency: 150,
        downloadThroughput: 1_600_000 / 8,
        uploadThroughput: 750_000 / 8,
    });
    return page;
}

async function ready(page) {
    await page.goto(`${origin}/`);
    await page.waitForSelector("body[data-ready]");
    return page.evaluate(() => performance.getEntriesByName("tolem-ready")[0].startTime);
}

// A tap on `target`, timed from its event's own time stamp to the first task
// after the frame that follows it.
async function timedTap(page, target) {
    await page.evaluate(() => {
        window.tapped = new Promise((done) => {
            document.addEventListener(
                "click",
                (event) => requestAnimationFrame(() => setTimeout(() => done(performance.now() - event.timeStamp))),
                { capture: true, once: true },
            );
        });
    });
    await target.tap();
    return page.evaluate(() => window.tapped);
}

// Taps on Generuj and then Podívat, each timed from its own time stamp to
// the first moment after the frame that follows it: the confirmation, then
// the sheet, built and painted.
async function tapsToPaint(page) {
    const generuj = await timedTap(page, page.locator("#run").getByRole("button", { name: "Generuj", exact: true }));
    const podivat = page.getByRole("button", { name: "Podívat", exact: true });
    await podivat.waitFor();
    const time = await timedTap(page, podivat);
    await page.locator("#sheet").waitFor();
    return [generuj, time];
}

// Resolves `window.painted` with the time from the navigation to the first
// moment after the frame that shows the sheet.
function watchForSheet() {
    window.painted = new Promise((done) => {
        new MutationObserver((_, observer) => {
            if (!document.getElementById("sheet")?.checkVisibility()) return;
            observer.disconnect();
            requestAnimationFrame(() => setTimeout(() => done(performance.now())));
        }).observe(document, { subtree: true, childList: true, attributes: true });
    });
}

// A reload of the page showing a sheet, to that sheet painted again.
async function keptSheet(page) {
    await page.addInitScript(watchForSheet);
    await page.reload();
    return page.evaluate(() => window.painted);
}

// From the navigation to the first moment after the frame that shows the sheet.
async function linkToPaint(context, link) {
    await context.setOffline(true);
    const page = await phonePage(context, true);
    await page.addInitScript(watchForSheet);
    await page.goto(link);
    const time = await page.evaluate(() => window.painted);
    await page.close();
    await context.setOffline(false);
    return time;
}

// A hostile link opened on a ready page (its fragment set, as a click on it
// does), traced: the longest task of the page's thread (a heartbeat would
// count the time the thread waits for a core while a worker reads, which a
// busy machine makes long) and the time to the refusal beside "Otevřít
// postavu". Null: no link, a second of the idle page, the figure's floor.
async function hostileLink(context, link) {
    const page = await phonePage(context);
    await ready(page);
    const cdp = await context.newCDPSession(page);
    const events = [];
    cdp.on("Tracing.dataCollected", ({ value }) => events.push(...value));
    await cdp.send("Tracing.start", { categories: "toplevel,devtools.timeline", transferMode: "ReportEvents" });
    const time = await page.evaluate(async (to) => {
        const note = document.getElementById("keep-note");
        const refused = new Promise((done) => {
            new MutationObserver((_, observer) => {
                if (!note.textContent.includes("nelze")) return;
                observer.disconnect();
                done();
            }).observe(note, { subtree: true, childList: true, characterData: true });
        });
        const start = performance.now();
        if (to !== null) location.hash = new URL(to).hash;
        await (to === null ? new Promise((done) => setTimeout(done, 1000)) : refused);
        return performance.now() - start;
    }, link);
    const complete = new Promise((done) => cdp.once("Tracing.tracingComplete", done));
    await cdp.send("Tracing.end");
    await complete;
    await page.close();
    // The page's renderer is the one that ran its script; its main thread the one of that name.
    const pid = events.find((event) => event.name === "FunctionCall" || event.name === "EventDispatch")?.pid;
    const main = events.find((event) => event.name === "thread_name" && event.pid === pid && event.args?.name === "CrRendererMain");
    const tasks = events.filter(
        (event) => event.name === "ThreadControllerImpl::RunTask" && event.ph === "X" && event.pid === pid && event.tid === main?.tid,
    );
    return { longest: Math.max(0, ...tasks.map((task) => task.dur / 1000)), tasks: tasks.length, time };
}

// Eight members: the same character made again each time, added as a new member.
async function fillParty(page, members) {
    for (let member = 0; member < members; ++member) {
        await page.locator("#sheet").getByRole("button", { name: "Zpět", exact: true }).click();
        await page.locator("#run").getByRole("button", { name: "Generuj", exact: true }).click();
        await page.getByRole("button", { name: "Podívat", exact: true }).click();
        await page.getByRole("button", { name: "Přidat do družiny", exact: true }).click();
        const asked = page.getByRole("button", { name: "Přidat jako novou", exact: true });
        if (await asked.isVisible()) await asked.click();
    }
}

// From a tap on the last member's "−" (its event's time stamp) to the first
// task after the next frame: the Životy changed, kept and painted.
async function lifeTap(page) {
    const minus = page.locator("#druzina tbody.member").last().getByRole("button", { name: /^Ubrat život/ });
    await minus.scrollIntoViewIfNeeded();
    return timedTap(page, minus);
}

// From the click's time stamp to the print dialog's call, the party's pages laid
// out for print.
async function partyPrint(page, members) {
    await page.emulateMedia({ media: "print" });
    await page.evaluate(() => {
        window.printed = new Promise((done) => {
            document.addEventListener(
                "click",
                (event) => {
                    window.print = () => {
                        void document.body.offsetHeight;
                        done({ time: performance.now() - event.timeStamp, pages: document.querySelectorAll(".party-page").length });
                    };
                },
                { capture: true, once: true },
            );
        });
    });
    // Print media hides the button: its click is dispatched.
    await page.getByRole("button", { name: "Tisk družiny", exact: true, includeHidden: true }).dispatchEvent("click");
    const { time, pages } = await page.evaluate(() => window.printed);
    if (pages !== members) throw new Error(`${pages} pages printed for a party of ${members}`);
    return time;
}

try {
    const first = [];
    const again = [];
    const taps = [];
    const tapRounds = [];
    const kept = [];
    const heights = [];
    const links = [];
    const prints = [];
    const lifeTaps = [];
    const hostile = Object.fromEntries(["idle", "bomb", "huge"].map((name) => [name, { longest: [], time: [] }]));
    for (let i = 0; i < rounds; ++i) {
        const context = await browser.newContext({ viewport: screen, isMobile: true, hasTouch: true });
        const page = await phonePage(context);
        first.push(await ready(page));
        // The service worker has kept the site once it is ready.
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.close();
        const back = await phonePage(context);
        again.push(await ready(back));

        await back.getByLabel("Rasa", { exact: true }).selectOption("Člověk");
        await back.getByLabel("Povolání", { exact: true }).selectOption("Válečník");
        await back.getByLabel("Úroveň", { exact: true }).selectOption({ index: 1 });
        const round = [];
        for (let tap = 0; tap < 3; ++tap) {
            round.push(...(await tapsToPaint(back)));
            await back.locator("#sheet").getByRole("button", { name: "Zpět", exact: true }).click();
        }
        taps.push(...round);
        tapRounds.push(median(round));
        await back.locator("#run").getByRole("button", { name: "Generuj", exact: true }).click();
        await back.getByRole("button", { name: "Podívat", exact: true }).click();
        heights.push(
            await back.evaluate(
                (height) => (document.getElementById("tools").getBoundingClientRect().top + window.scrollY) / height,
                screen.height,
            ),
        );
        kept.push(await keptSheet(back));
        await back.getByRole("button", { name: "Sdílet", exact: true }).click();
        const link = await back.getByLabel("Odkaz", { exact: true }).inputValue();
        links.push(await linkToPaint(context, link));
        await fillParty(back, 8);
        for (let tap = 0; tap < 3; ++tap) lifeTaps.push(await lifeTap(back));
        // Version 1 links carry no checksum: a file's compact form, deflated, is one.
        const line = await back.locator("#sheet").getAttribute("data-character-file");
        const huge = line.replace(/"Jmeno": ?"[^"]*"/, `"Jmeno":"${"ř".repeat(900_000)}"`);
        for (const [name, content] of [
            ["idle", null],
            ["bomb", Buffer.alloc(20 << 20, "{")],
            ["huge", huge],
        ]) {
            const link = content === null ? null : `${origin}/#p1.${zlib.deflateRawSync(content).toString("base64url")}`;
            const { longest, tasks, time } = await hostileLink(context, link);
            if (tasks === 0) throw new Error("no task of the page's thread traced");
            hostile[name].longest.push(longest);
            hostile[name].time.push(time);
        }
        prints.push(await partyPrint(back, 8));
        await context.close();
    }
    figure("first visit to a usable Generuj", first, goals.firstVisit);
    figure("return visit to a usable Generuj", again, goals.returnVisit);
    figure("reload to the kept sheet painted", kept, goals.keptSheet);
    figure("tap on Generuj or Podívat to its painted result", taps, goals.tap);
    figure("  each round's median", tapRounds, goals.tapWorstRound, true);
    figure("page after Generuj and Podívat, up to the tools", heights, goals.pageHeight);
    figure("link opened offline to the painted sheet", links, goals.linkOffline);
    figure("tap on a member's − to its painted Životy (8 characters)", lifeTaps, goals.lifeTap);
    figure("click on Tisk družiny (8 characters) to the print document", prints, goals.partyPrint);
    for (const [name, what] of [
        ["idle", "no link, a second of the ready page"],
        ["bomb", "bomb link (20 MiB unpacked)"],
        ["huge", "link with a 900 000-character name"],
    ]) {
        figure(`${what}: longest task of the page's thread`, hostile[name].longest, goals.longestTask);
        if (name !== "idle") figure(`${what}: to the refusal`, hostile[name].time, goals.hostileRefusal);
    }
} finally {
    await browser.close();
    server.close();
}
