// Links and files are read off the page's thread, by the reader's worker with
// the page's own compiled module, so that the page keeps answering whatever
// they hold; it says "Čtu…" when a read takes a while. Where no worker starts,
// the page reads them itself.
import type { ReadResult, Tolem } from "tolem-wasm";
import { tell } from "./notes";
import { type FileRead, type ReadAnswer, type ReadRequest, readFile, readLink } from "./read";

// The worker's script by its name with its digest, of this page's version.
declare const TOLEM_READER: string;

// Past this the player is told that the page is reading.
const aWhile = 200;
const reading = "Čtu…";

type Asked = { link: string } | { file: File };

export class Reader {
    private worker: Worker | null = null;
    private broken = false;
    private next = 0;
    private readonly waiting = new Map<number, { asked: Asked; done: (read: ReadResult | FileRead) => void }>();

    constructor(
        private readonly tolem: Tolem,
        private readonly module: WebAssembly.Module,
    ) {}

    // Starts the worker ahead of a read the page is about to ask for, so that
    // it gets ready while the page builds itself.
    prepare(): void {
        this.started();
    }

    link(link: string, note: HTMLElement): Promise<ReadResult> {
        return this.read({ link }, note) as Promise<ReadResult>;
    }

    file(file: File, note: HTMLElement): Promise<FileRead> {
        return this.read({ file }, note) as Promise<FileRead>;
    }

    private async read(asked: Asked, note: HTMLElement): Promise<ReadResult | FileRead> {
        const said = setTimeout(() => tell(note, reading), aWhile);
        const worker = this.started();
        const read = worker ? await this.inWorker(worker, asked) : await this.here(asked);
        clearTimeout(said);
        if (note.textContent === reading) tell(note);
        return read;
    }

    private here(asked: Asked): Promise<ReadResult | FileRead> {
        return "link" in asked ? readLink(this.tolem, asked.link) : readFile(this.tolem, asked.file);
    }

    private inWorker(worker: Worker, asked: Asked): Promise<ReadResult | FileRead> {
        const id = this.next++;
        return new Promise((done) => {
            this.waiting.set(id, { asked, done });
            worker.postMessage({ id, ...asked } as ReadRequest);
        });
    }

    private started(): Worker | null {
        if (this.worker || this.broken) return this.worker;
        try {
            const worker = new Worker(new URL(TOLEM_READER, import.meta.url), { type: "module" });
            worker.addEventListener("message", (event: MessageEvent<ReadAnswer>) => this.answered(event.data));
            worker.addEventListener("error", () => this.fail());
            worker.postMessage(this.module);
            this.worker = worker;
        } catch {
            this.broken = true;
        }
        return this.worker;
    }

    private answered(answer: ReadAnswer): void {
        const asked = this.waiting.get(answer.id);
        if (!asked) return;
        this.waiting.delete(answer.id);
        if ("read" in answer) asked.done(answer.read);
        else void this.here(asked.asked).then(asked.done);
    }

    // A worker that cannot start leaves its reads to the page.
    private fail(): void {
        this.broken = true;
        this.worker?.terminate();
        this.worker = null;
        for (const { asked, done } of this.waiting.values()) void this.here(asked).then(done);
        this.waiting.clear();
    }
}
