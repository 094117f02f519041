import { createHash } from "node:crypto";
import { defineConfig } from "@playwright/test";
import { webSite as site, webBuild } from "../build-folders.mjs";

const results = `${webBuild}/test-results`;
// A port of this checkout's own, so that two checkouts can test side by side.
const port = Number(process.env.TOLEM_WEB_TEST_PORT ?? 20000 + (createHash("sha1").update(site).digest().readUInt16BE(0) % 10000));

// Debian's Chromium, headless; root in CI needs --no-sandbox.
export default defineConfig({
    testDir: ".",
    outputDir: results,
    timeout: 120_000,
    workers: 1,
    reporter: [["list"]],
    use: {
        baseURL: `http://127.0.0.1:${port}/`,
        launchOptions: { executablePath: process.env.TOLEM_CHROMIUM ?? "/usr/bin/chromium", args: ["--no-sandbox"] },
    },
    projects: [
        { name: "phone", use: { viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true } },
        { name: "desktop", use: { viewport: { width: 1280, height: 800 } } },
    ],
    webServer: {
        command: `node ../serve.mjs "${site}" ${port}`,
        url: `http://127.0.0.1:${port}/`,
        reuseExistingServer: false,
    },
});
