// @ts-check
// The build folders (scripts/build-folders), as absolute paths for the page's
// build, its tests and its benchmarks.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

export const repository = fileURLToPath(new URL("..", import.meta.url));

/** @type {Record<string, string>} */
const named = {};
for (const line of readFileSync(`${repository}/scripts/build-folders`, "utf8").split("\n")) {
    const match = /^(\w+)=(.*)$/.exec(line);
    if (match?.[1]) named[match[1]] = (match[2] ?? "").replace(/\$(\w+)/g, (_, name) => named[name] ?? "");
}

/** @param {string} name */
function folder(name) {
    const path = named[name];
    if (path === undefined) throw new Error(`scripts/build-folders names no ${name}`);
    return `${repository}${path}`;
}

export const desktopBuild = folder("desktop_build");
export const siteData = folder("site_data");
export const desktopProgram = folder("desktop_program");
export const webBuild = folder("web_build");
export const webWasm = folder("web_wasm");
export const webSite = folder("web_site");
