// @ts-check
// Serves a folder on 127.0.0.1 as an ordinary static host does: every answer
// may be kept for ten minutes (Cache-Control: max-age=600), so that what the
// page does about updates is tried as users meet it.
// Usage: node web/serve.mjs FOLDER PORT
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";

/** @type {Record<string, string>} */
const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".png": "image/png",
};

/**
 * @param {string} folder
 * @param {number} port
 * @returns {Promise<import("node:http").Server>}
 */
export function serve(folder, port) {
    const root = resolve(folder);
    // Room for a long address (a seed of many digits), as the page must cope with one.
    const server = createServer({ maxHeaderSize: 1 << 20 }, (request, response) => {
        const path = decodeURIComponent(new URL(request.url ?? "/", "http://host").pathname);
        const file = resolve(root, `.${path.endsWith("/") ? `${path}index.html` : path}`);
        if (file !== root && !file.startsWith(root + sep)) {
            response.writeHead(403).end();
            return;
        }
        readFile(file).then(
            (body) => {
                response.writeHead(200, {
                    "Content-Type": types[extname(file)] ?? "application/octet-stream",
                    "Cache-Control": "max-age=600",
                });
                response.end(request.method === "HEAD" ? undefined : body);
            },
            () => response.writeHead(404).end(),
        );
    });
    return new Promise((done, failed) => {
        server.once("error", failed);
        server.listen(port, "127.0.0.1", () => done(server));
    });
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
    const [folder, port] = process.argv.slice(2);
    if (folder === undefined) throw new Error("Usage: node web/serve.mjs FOLDER [PORT]");
    await serve(folder, Number(port));
}
