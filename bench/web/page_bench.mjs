// The page in Debian's Chromium, beside the native rules, in one run:
//   transfer   every byte the first visit fetches, compressed as a static host
//              would (gzip -9 and brotli), against 300 KB;
//   start      navigation to the page's first possible Generuj (its
//              "tolem-ready" mark) with the CPU slowed 4×, against 1 s;
//   character  one character in the page (Page.character through embind, and
//              the rules alone inside the module) per round beside
//              bench_character's characterComplete, against 2×;
//   hostile    hostile files and a 50 MB one dropped on the page, to the
//              refusal or the sheet, against 1 s (0.5 s for 50 MB).
// Usage: node bench/web/page_bench.mjs SITE_ROOT BENCH_CHARACTER [ROUNDS]
// SITE_ROOT serves the site under /site/ and the module under /wasm/web/ (its
// bench build, tolem-bench.mjs, which adds the rules loop).
import { execFileSync, spawn } from "node:child_process";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const web = fileURLToPath(new URL("../../web/", import.meta.url));
const { chromium } = createRequire(web)("playwright-core");
const [root, benchCharacter, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText ?? 5);
const port = 8766;
const origin = `http://127.0.0.1:${port}`;

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", root], {
    stdio: "ignore",
});
const browser = await chromium.launch({
    executablePath: process.env.TOLEM_CHROMIUM ?? "/usr/bin/chromium",
    args: ["--no-sandbox"],
});

async function until(condition) {
    for (let i = 0; i < 100; ++i) {
        try {
            if (await condition()) return;
        } catch {}
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error("the local server did not start");
}

try {
    await until(async () => (await fetch(`${origin}/site/`)).ok);

    // Transfer of a first visit, phone-sized.
    {
        const context = await browser.newContext({ viewport: { width: 360, height: 640 }, isMobile: true });
        const page = await context.newPage();
        const responses = [];
        page.on("response", (response) => responses.push(response));
        await page.goto(`${origin}/site/`);
        await page.waitForSelector("body[data-ready]");
        await page.waitForLoadState("networkidle");
        let raw = 0, gzip = 0, brotli = 0;
        for (const response of responses) {
            const body = await response.body();
            const path = new URL(response.url()).pathname;
            const sizes = [body.length, zlib.gzipSync(body, { level: 9 }).length,
                zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length];
            raw += sizes[0]; gzip += sizes[1]; brotli += sizes[2];
            console.log(`  ${path.padEnd(32)} ${String(sizes[0]).padStart(8)} B  gzip ${String(sizes[1]).padStart(7)}  brotli ${String(sizes[2]).padStart(7)}`);
        }
        console.log(`transfer: ${responses.length} requests, ${raw} B raw, ${gzip} B gzip, ${brotli} B brotli ` +
            `(goal 300 KB: ${gzip <= 300_000 ? "met" : "MISSED"})`);
        await context.close();
    }

    // Start-up with the CPU slowed 4×, a fresh cache each time.
    {
        const times = [];
        for (let i = 0; i < Math.max(rounds, 5); ++i) {
            const context = await browser.newContext({ viewport: { width: 360, height: 640 }, isMobile: true });
            const page = await context.newPage();
            const cdp = await context.newCDPSession(page);
            await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
            await page.goto(`${origin}/site/`);
            await page.waitForSelector("body[data-ready]");
            times.push(await page.evaluate(() => performance.getEntriesByName("tolem-ready")[0].startTime));
            await context.close();
        }
        const m = median(times);
        console.log(`start at 4× slower CPU: median ${m.toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(", ")}) ` +
            `(goal 1000 ms: ${m <= 1000 ? "met" : "MISSED"})`);
    }

    // One character, page against native, round by round.
    {
        const page = await browser.newPage();
        await page.goto(`${origin}/site/`);
        await page.waitForSelector("body[data-ready]");
        await page.evaluate(async () => {
            const { default: createTolem } = await import("/wasm/web/tolem-bench.mjs");
            const tolem = await createTolem();
            const page = new tolem.Page("1");
            const perCharacter = (count, make) => {
                const start = performance.now();
                make(count);
                return ((performance.now() - start) * 1e6) / count;
            };
            // Člověk, Válečník, 6.úroveň, the sub-profession by chance.
            window.benchRound = () => ({
                call: perCharacter(100_000, (n) => {
                    for (let i = 0; i < n; ++i) page.character("Bořek", 4, 0, 1, -1);
                }),
                rules: perCharacter(400_000, (n) => tolem.benchmarkCharacters(n)),
            });
            window.benchRound(); // warm up
        });
        const native = [], call = [], rules = [];
        for (let i = 0; i < rounds; ++i) {
            const out = JSON.parse(execFileSync(benchCharacter, ["--benchmark_filter=^characterComplete$", "--benchmark_format=json"],
                { encoding: "utf8" }));
            native.push(out.benchmarks[0].real_time); // ns
            const round = await page.evaluate(() => window.benchRound());
            call.push(round.call);
            rules.push(round.rules);
        }
        const ratios = call.map((c, i) => c / native[i]);
        const rulesRatios = rules.map((r, i) => r / native[i]);
        console.log(`native characterComplete: median ${median(native).toFixed(0)} ns`);
        console.log(`page, Page.character from JavaScript: median ${median(call).toFixed(0)} ns, ` +
            `${median(ratios).toFixed(2)}× native (${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)}) ` +
            `(goal 2×: ${median(ratios) <= 2 ? "met" : "MISSED"})`);
        console.log(`page, the rules alone in the module: median ${median(rules).toFixed(0)} ns, ` +
            `${median(rulesRatios).toFixed(2)}× native (${Math.min(...rulesRatios).toFixed(2)}–${Math.max(...rulesRatios).toFixed(2)})`);
    }

    // Hostile files dropped on the page, to the note or the sheet.
    {
        const page = await browser.newPage();
        await page.goto(`${origin}/site/`);
        await page.waitForSelector("body[data-ready]");
        const kinds = ["unknown key of 450 000 marks", "300 000 marks in Jméno", "9 000 marks in every field", "50 MB"];
        for (const [k, kind] of kinds.entries()) {
            const times = [];
            for (let i = 0; i < rounds; ++i) {
                times.push(await page.evaluate(async (k) => {
                    const mark = "\u0301";
                    const fields = ["Jmeno", "Povolani", "Subpovolani", "Zivoty", "Magenergie", "Sila", "SilaBonus",
                        "Odolnost", "OdolnostBonus", "Obratnost", "ObratnostBonus", "Rasa", "Uroven", "Inteligence",
                        "InteligenceBonus", "Charisma", "CharismaBonus", "Pohyblivost", "PohyblivostBonus", "Velikost",
                        "Vyska", "Vaha", "Zkusenost", "Penize", "Nosnost", "OC", "PohyblivostMirne",
                        "PohyblivostMirneBonus", "PohyblivostStredni", "PohyblivostStredniBonus", "PohyblivostVelke",
                        "PohyblivostVelkeBonus", "PostrehObjektyNahodny", "PostrehObjektyHledani",
                        "PostrehMechanNahodny", "PostrehMechanHledani"];
                    const file = (postava, extra = "") => JSON.stringify({ format: "tolem-postava", verze: 1, postava,
                        vstup: { rasa: "Elf", povolani: "Zloděj", uroven: "1.úroveň" } }).replace("{", `{${extra}`);
                    const one = Object.fromEntries(fields.map((f) => [f, "1"]));
                    const bytes =
                        k === 0 ? file(one, `"${mark.repeat(450_000)}":"",`)
                        : k === 1 ? file({ ...one, Jmeno: mark.repeat(300_000) })
                        : k === 2 ? file(Object.fromEntries(fields.map((f) => [f, mark.repeat(9_000)])))
                        : new Uint8Array(50 * 1024 * 1024);
                    const dropped = new File([bytes], "útok.tolem");
                    const notice = document.querySelector("#keep-note");
                    notice.textContent = "";
                    document.querySelector("#sheet")?.remove();
                    const start = performance.now();
                    const transfer = new DataTransfer();
                    transfer.items.add(dropped);
                    document.querySelector("main").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
                    while (notice.textContent === "" && !document.querySelector("#sheet"))
                        await new Promise((resolve) => setTimeout(resolve, 1));
                    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
                    return performance.now() - start;
                }, k));
            }
            const m = median(times);
            console.log(`dropped file, ${kind}: median ${m.toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(", ")}) ` +
                `(goal ${k === 3 ? "500" : "1000"} ms: ${m <= (k === 3 ? 500 : 1000) ? "met" : "MISSED"})`);
        }
    }
} finally {
    await browser.close();
    server.kill();
}
