// @ts-check
// Puts the web edition together in build/web/site from what the build made
// (the module, the captions) and the page's sources: the page bundled, and the
// service worker bundled with the site's file list and digest.
// Usage: node web/build.mjs (after the module and the site data are built).

import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { fileURLToPath, pathToFileURL } from "node:url";
import { build } from "esbuild";

const repository = fileURLToPath(new URL("..", import.meta.url));
const target = "es2022";
const siteData = `${repository}/build/default/web/site-data.json`;

/**
 * The main window's title as the page's title and heading, readable before
 * the script runs.
 * @param {string} page
 * @param {string} title
 */
function writeTitle(page, title) {
    const escaped = title.replace(/&/g, "&amp;").replace(/</g, "&lt;");
    let html = readFileSync(page, "utf8");
    for (const element of [/(<title>)[^<]*(<\/title>)/, /(<h1 id="title">)[^<]*(<\/h1>)/]) {
        if (!element.test(html)) throw new Error(`${page}: ${element} not found`);
        html = html.replace(element, (_, open, close) => `${open}${escaped}${close}`);
    }
    writeFileSync(page, html);
}

/**
 * Every file under `folder`, relative to it, in byte order.
 * @param {string} folder
 * @param {string} [under]
 * @returns {string[]}
 */
function filesIn(folder, under = "") {
    /** @type {string[]} */
    const found = [];
    for (const name of readdirSync(`${folder}/${under}`)) {
        const path = under ? `${under}/${name}` : name;
        if (statSync(`${folder}/${path}`).isDirectory()) found.push(...filesIn(folder, path));
        else found.push(path);
    }
    return found.sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

/**
 * Writes `site`/sw.js: it keeps every other file of the site under a digest
 * of their names and contents, so that any change makes a new version.
 * @param {string} site
 */
export async function writeServiceWorker(site) {
    const files = filesIn(site).filter((file) => file !== "sw.js");
    const digest = createHash("sha256");
    for (const file of files) digest.update(`${file}\0`).update(readFileSync(`${site}/${file}`));
    const version = digest.digest("hex").slice(0, 16);
    await build({
        entryPoints: [`${repository}/web/sw/sw.ts`],
        bundle: true,
        format: "iife",
        target,
        minify: true,
        define: { SITE: JSON.stringify({ version, files: ["./", ...files] }) },
        outfile: `${site}/sw.js`,
        logLevel: "warning",
    });
}

async function main() {
    const site = `${repository}/build/web/site`;
    rmSync(site, { recursive: true, force: true });
    mkdirSync(`${site}/icons`, { recursive: true });
    for (const file of readdirSync(`${repository}/web/site`)) copyFileSync(`${repository}/web/site/${file}`, `${site}/${file}`);
    writeTitle(`${site}/index.html`, JSON.parse(readFileSync(siteData, "utf8")).windows.Form1.title);
    copyFileSync(`${repository}/build/web/wasm/web/tolem.wasm`, `${site}/tolem.wasm`);
    for (const icon of readdirSync(`${repository}/data/icons`).filter((name) =>
        /^tolem(-maskable)?(\.svg|-(192|256|512)\.png)$/.test(name),
    ))
        copyFileSync(`${repository}/data/icons/${icon}`, `${site}/icons/${icon}`);
    await build({
        entryPoints: [`${repository}/web/src/main.ts`],
        bundle: true,
        format: "esm",
        target,
        minify: true,
        alias: {
            "tolem-site-data": siteData,
            "tolem-wasm": `${repository}/build/web/wasm/web/tolem.mjs`,
        },
        outfile: `${site}/app.js`,
        logLevel: "warning",
    });
    await writeServiceWorker(site);
    console.log(`Stránka je v ${site}.`);
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) await main();
