// The reader's worker: links and files read by its own instance of the page's
// module, so that a hostile one (a bomb, a huge text) never holds up the page.
// The page hands over its compiled module first, then one request at a time.
import type { Tolem } from "tolem-wasm";
import { type ReadAnswer, type ReadRequest, readFile, readLink } from "./read";
import { instantiate } from "./wasm";

const worker = self as unknown as Worker;
let tolem: Promise<Tolem> | null = null;

async function answer(request: ReadRequest, module: Promise<Tolem>): Promise<ReadAnswer> {
    try {
        const instance = await module;
        const read = "link" in request ? await readLink(instance, request.link) : await readFile(instance, request.file);
        return { id: request.id, read };
    } catch (error) {
        return { id: request.id, failed: String(error) };
    }
}

worker.addEventListener("message", (event: MessageEvent<WebAssembly.Module | ReadRequest>) => {
    if (event.data instanceof WebAssembly.Module) {
        tolem = instantiate(event.data);
        return;
    }
    const request = event.data;
    if (!tolem) {
        worker.postMessage({ id: request.id, failed: "no module" } satisfies ReadAnswer);
        return;
    }
    void answer(request, tolem).then((reply) => worker.postMessage(reply));
});
