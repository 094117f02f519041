// @ts-check
// Puts the web edition together in its site folder from what the build made
// (the module, the captions) and the page's sources: the page bundled, and the
// service worker bundled with the site's file list and digest. The page's own
// files carry a digest of their contents in their names, so that a page can
// never combine one version's script with another's module or style.
// Usage: node web/build.mjs (after the module and the site data are built).

import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";
import { pathToFileURL } from "node:url";
import { build } from "esbuild";
import { repository, siteData, webBuild, webSite, webWasm } from "./build-folders.mjs";

const target = "es2022";
const bindings = `${repository}/web/bindings.cpp`;
const declarations = `${repository}/web/src/modules.d.ts`;
// Types made from the site data, read by tsc in every context.
export const generatedTypes = `${webBuild}/types/site-data.d.ts`;

/**
 * The captions' keys of each window and the record's field names as literal
 * types, so that a key or a field the desktop does not have fails tsc.
 */
export function writeTypes() {
    /** @type {{ windows: Record<string, { controls: Record<string, unknown> }>; fieldNames: string[] }} */
    const data = JSON.parse(readFileSync(siteData, "utf8"));
    /** @param {string[]} names */
    const union = (names) => (names.length === 0 ? "never" : names.map((name) => JSON.stringify(name)).join(" | "));
    const windows = Object.entries(data.windows).map(([form, window]) => `    ${form}: ${union(Object.keys(window.controls))};`);
    mkdirSync(dirname(generatedTypes), { recursive: true });
    writeFileSync(
        generatedTypes,
        [
            "// Made by web/build.mjs from the site data; not to be edited.",
            "interface CaptionKeys {",
            ...windows,
            "}",
            `type FieldName = ${union(data.fieldNames)};`,
            "",
        ].join("\n"),
    );
}

/**
 * The names a block of source gives: `.function("name"` and `function("name"`
 * in the bindings, `name(` at the start of a member in the declarations.
 * @param {string} text
 * @param {RegExp} pattern
 */
function namesIn(text, pattern) {
    return [...text.matchAll(pattern)].map((match) => match[1] ?? "").sort();
}

/**
 * Fails when the module's bindings and their declarations for the page name
 * different functions, so that a renamed binding fails the build, not the page.
 */
export function checkBindings() {
    const cpp = readFileSync(bindings, "utf8");
    const block = cpp.slice(cpp.indexOf("EMSCRIPTEN_BINDINGS")).replace(/#ifdef TOLEM_WEB_BENCH[\s\S]*?#endif/g, "");
    const classStart = block.indexOf("class_<Page>");
    const pageEnd = block.indexOf(";", classStart);
    const bound = {
        Page: namesIn(block.slice(classStart, pageEnd), /\.function\("(\w+)"/g),
        Tolem: [...namesIn(block.slice(pageEnd), /function\("(\w+)"/g), "Page"].sort(),
    };
    const dts = readFileSync(declarations, "utf8");
    for (const [name, names] of Object.entries(bound)) {
        const body = new RegExp(`export interface ${name} \\{([\\s\\S]*?)\\n    \\}`).exec(dts)?.[1] ?? "";
        const declared = namesIn(body, /^ {8}(\w+)[(:]/gm).filter((member) => member !== "delete");
        if (JSON.stringify(declared) !== JSON.stringify(names))
            throw new Error(`${declarations}: ${name} declares ${declared.join(", ")}; ${bindings} binds ${names.join(", ")}`);
    }
}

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
 * The page's references to its files, by their names with digests.
 * @param {string} page
 * @param {Record<string, string>} names
 */
function writeNames(page, names) {
    let html = readFileSync(page, "utf8");
    for (const [plain, hashed] of Object.entries(names)) {
        const reference = `"${plain}"`;
        if (!html.includes(reference)) throw new Error(`${page}: ${reference} not found`);
        html = html.replaceAll(reference, `"${hashed}"`);
    }
    writeFileSync(page, html);
}

/**
 * `name` with the first hex digits of the digest of `contents` before its suffix: app.js → app.0123abcd.js.
 * @param {string} name
 * @param {string | Uint8Array} contents
 */
function hashedName(name, contents) {
    const dot = name.lastIndexOf(".");
    const digest = createHash("sha256").update(contents).digest("hex").slice(0, 10);
    return `${name.slice(0, dot)}.${digest}${name.slice(dot)}`;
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
    checkBindings();
    writeTypes();
    if (process.argv[2] === "--types-only") return;
    const site = webSite;
    rmSync(site, { recursive: true, force: true });
    mkdirSync(`${site}/icons`, { recursive: true });
    for (const file of readdirSync(`${repository}/web/site`).filter((name) => name !== "style.css"))
        copyFileSync(`${repository}/web/site/${file}`, `${site}/${file}`);
    const page = `${site}/index.html`;
    writeTitle(page, JSON.parse(readFileSync(siteData, "utf8")).windows.Form1.title);
    const wasm = readFileSync(`${webWasm}/web/tolem.wasm`);
    const wasmName = hashedName("tolem.wasm", wasm);
    writeFileSync(`${site}/${wasmName}`, wasm);
    const style = readFileSync(`${repository}/web/site/style.css`);
    const styleName = hashedName("style.css", style);
    writeFileSync(`${site}/${styleName}`, style);
    for (const icon of readdirSync(`${repository}/data/icons`).filter((name) =>
        /^tolem(-maskable)?(\.svg|-(192|256|512)\.png)$/.test(name),
    ))
        copyFileSync(`${repository}/data/icons/${icon}`, `${site}/icons/${icon}`);
    /**
     * A bundle of the page's sources from `entry`, written under its digest's name; that name.
     * @param {string} entry
     * @param {string} name
     * @param {Record<string, string>} names the hashed names it refers to
     */
    const bundle = async (entry, name, names) => {
        const bundled = await build({
            entryPoints: [`${repository}/web/src/${entry}`],
            bundle: true,
            format: "esm",
            target,
            minify: true,
            write: false,
            define: Object.fromEntries(Object.entries(names).map(([constant, hashed]) => [constant, JSON.stringify(hashed)])),
            alias: {
                "tolem-site-data": siteData,
                "tolem-wasm": `${webWasm}/web/tolem.mjs`,
            },
            outfile: name,
            logLevel: "warning",
        });
        const contents = bundled.outputFiles[0].contents;
        const hashed = hashedName(name, contents);
        writeFileSync(`${site}/${hashed}`, contents);
        return hashed;
    };
    const readerName = await bundle("reader.ts", "reader.js", { TOLEM_WASM: wasmName });
    const appName = await bundle("main.ts", "app.js", { TOLEM_WASM: wasmName, TOLEM_READER: readerName });
    writeNames(page, { "app.js": appName, "tolem.wasm": wasmName, "style.css": styleName });
    await writeServiceWorker(site);
    console.log(`Stránka je v ${site}.`);
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) await main();
