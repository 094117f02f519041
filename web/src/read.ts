// Reading a link or a file with the module: what the reader's worker does,
// and the page itself where no worker can start. Nothing here touches the page.
import type { ReadResult, Tolem } from "tolem-wasm";

// What the module reads from a file; unreadable: the browser could not read the file at all.
export type FileRead = ReturnType<Tolem["readParty"]> | { unreadable: true };

// What the page asks the reader's worker, and its answer: the read, or why the worker could not read.
export type ReadRequest = { id: number; link: string } | { id: number; file: File };
export type ReadAnswer = { id: number; read: ReadResult | FileRead } | { id: number; failed: string };

// At most `cap` bytes, so that a small link cannot make a huge text; null
// when the data is no whole raw deflate stream (cut short, or more after its end).
async function inflated(data: Uint8Array<ArrayBuffer>, cap: number): Promise<Uint8Array | null> {
    const reader = new Blob([data]).stream().pipeThrough(new DecompressionStream("deflate-raw")).getReader();
    const out = new Uint8Array(cap);
    let size = 0;
    try {
        for (;;) {
            const { done, value } = await reader.read();
            if (done) return out.slice(0, size);
            const room = Math.min(value.length, cap - size);
            out.set(value.subarray(0, room), size);
            size += room;
            if (size === cap) {
                // The reader refuses these bytes for their size, as it would a file that large.
                void reader.cancel().catch(() => undefined);
                return out;
            }
        }
    } catch {
        return null;
    }
}

export async function readLink(tolem: Tolem, link: string): Promise<ReadResult> {
    const data = tolem.linkData(link);
    if ("reason" in data) return data;
    const bytes = await inflated(data.deflated, tolem.largestFile() + 1);
    return bytes ? tolem.readLinked(link, bytes) : { reason: tolem.linkDamaged() };
}

// A character's or a party's file.
export async function readFile(tolem: Tolem, file: File): Promise<FileRead> {
    let bytes: Uint8Array;
    try {
        // One byte past the limit is enough for the module to refuse a
        // bigger file; reading all of a huge one would take seconds.
        bytes = new Uint8Array(await file.slice(0, tolem.largestFile() + 1).arrayBuffer());
    } catch {
        return { unreadable: true };
    }
    return tolem.readParty(bytes, file.name);
}
