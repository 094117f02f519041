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
    // A link the page opens with, read while the page and its module start.
    private early: { link: string; read: Promise<ReadResult> } | null = null;

    constructor(
        private readonly module: Promise<WebAssembly.Module>,
        private readonly tolem: Promise<Tolem>,
    ) {}

    // Starts reading the link the page opens with at once: the worker starts
    // and reads while the page compiles its module and builds itself.
    prepare(link: string): void {
        const worker = this.started();
        if (worker) this.early = { link, read: this.inWorker(worker, { link }) as Promise<ReadResult> };
    }

    link(link: string, note: HTMLElement): Promise<ReadResult> {
        const early = this.early;
        this.early = null;
        if (early?.link === link) return this.waitFor(early.read, note);
        return this.read({ link }, note) as Promise<ReadResult>;
    }

    file(file: File, note: HTMLElement): Promise<FileRead> {
        return this.read({ file }, note) as Promise<FileRead>;
    }

    private read(asked: Asked, note: HTMLElement): Promise<ReadResult | FileRead> {
        const worker = this.started();
        return this.waitFor(worker ? this.inWorker(worker, asked) : this.here(asked), note);
    }

    private async waitFor<T>(read: Promise<T>, note: HTMLElement): Promise<T> {
        const said = setTimeout(() => tell(note, reading), aWhile);
        const done = await read;
        clearTimeout(said);
        if (note.textContent === reading) tell(note);
        return done;
    }

    private async here(asked: Asked): Promise<ReadResult | FileRead> {
        const tolem = await this.tolem;
        return "link" in asked ? readLink(tolem, asked.link) : readFile(tolem, asked.file);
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
            // The worker keeps what it is asked until the module comes.
            this.module.then(
                (module) => worker.postMessage(module),
                () => this.fail(),
            );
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
