// What a printed page holds, read with poppler's tools: its words where
// pdftotext places them, and its straight lines found in a rendering of it.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export interface Word {
    text: string;
    box: number[]; // xMin, yMin, xMax, yMax in points
}

// The size of each page in points, and the words of one, the first unless asked.
export function words(pdf: string, page = 0): { pages: number[][]; words: Word[] } {
    const html = execFileSync("pdftotext", ["-bbox", pdf, "-"], { encoding: "utf8" });
    const pages = [...html.matchAll(/<page width="([\d.]+)" height="([\d.]+)">/g)].map((m) => [Number(m[1]), Number(m[2])]);
    const onePage = html.split("</page>")[page] ?? "";
    const found = [...onePage.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map(
        (m) => ({
            text: m[5]
                .replace(/&amp;/g, "&")
                .replace(/&lt;/g, "<")
                .replace(/&gt;/g, ">")
                .replace(/&quot;/g, '"'),
            box: m.slice(1, 5).map(Number),
        }),
    );
    return { pages, words: found };
}

const dpi = 288;
const pointsPerPixel = 72 / dpi;

export interface Raster {
    width: number;
    height: number;
    pixels: Uint8Array; // grey, 0 black to 255 white, row by row
}

// The first page in grey at 4 pixels a point.
export function render(pdf: string): Raster {
    const out = join(mkdtempSync(join(tmpdir(), "tolem-render-")), "page");
    execFileSync("pdftoppm", ["-gray", "-r", String(dpi), "-f", "1", "-l", "1", "-singlefile", pdf, out]);
    const file = readFileSync(`${out}.pgm`);
    const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(file.toString("latin1", 0, 64))!;
    const width = Number(header[1]);
    const height = Number(header[2]);
    return { width, height, pixels: new Uint8Array(file.buffer, file.byteOffset + header[0].length, width * height) };
}

export interface Line {
    across: boolean; // horizontal
    at: number; // its middle, across it, in points
    from: number; // where it starts and ends along it, in points
    to: number;
}

// The straight lines at least `shortest` points long, once the given word
// boxes are painted white, so that no letter's stroke reads as a line.
export function lines(raster: Raster, masks: Word[], shortest = 4): Line[] {
    const { width, height } = raster;
    const ink = Uint8Array.from(raster.pixels, (grey) => (grey < 160 ? 1 : 0));
    for (const { box } of masks) {
        const [x1, y1, x2, y2] = box.map((v, i) => Math.round((v + (i < 2 ? -1 : 1)) / pointsPerPixel));
        for (let y = Math.max(0, y1); y < Math.min(height, y2); ++y)
            ink.fill(0, y * width + Math.max(0, x1), y * width + Math.min(width, x2));
    }
    const least = shortest / pointsPerPixel;
    const found: Line[] = [];
    for (const across of [true, false]) {
        const [rows, length] = across ? [height, width] : [width, height];
        const at = (row: number, i: number) => (across ? ink[row * width + i] : ink[i * width + row]);
        // Runs of ink along each row; a run continues a line when it touches
        // the previous row's run of that line.
        const open: { first: number; last: number; from: number; to: number }[] = [];
        const close = (row: number) => {
            for (let k = open.length - 1; k >= 0; --k) {
                const run = open[k];
                if (run.last >= row) continue;
                found.push({
                    across,
                    at: ((run.first + run.last + 1) / 2) * pointsPerPixel,
                    from: run.from * pointsPerPixel,
                    to: (run.to + 1) * pointsPerPixel,
                });
                open.splice(k, 1);
            }
        };
        for (let row = 0; row < rows; ++row) {
            for (let i = 0; i < length; ) {
                if (!at(row, i)) {
                    ++i;
                    continue;
                }
                const start = i;
                while (i < length && at(row, i)) ++i;
                if (i - start < least) continue;
                const touching = open.find((run) => run.last === row - 1 && run.from < i && start <= run.to);
                if (touching) {
                    touching.last = row;
                    touching.from = Math.min(touching.from, start);
                    touching.to = Math.max(touching.to, i - 1);
                } else open.push({ first: row, last: row, from: start, to: i - 1 });
            }
            close(row);
        }
        close(rows);
    }
    return found;
}

// How many pixels differ by more than a trace of grey.
export function differentPixels(a: Raster, b: Raster): number {
    if (a.width !== b.width || a.height !== b.height) return a.width * a.height;
    let count = 0;
    for (let i = 0; i < a.pixels.length; ++i) if (Math.abs(a.pixels[i] - b.pixels[i]) > 8) ++count;
    return count;
}
