// The reader's worker: links and files read by its own instance of the page's
// module, so that a hostile one (a bomb, a huge text) never holds up the page.
// The page hands over its compiled module and its requests, one at a time.
import type { Tolem } from "tolem-wasm";
import { type ReadAnswer, type ReadRequest, readFile, readLink } from "./read";
import { instantiate } from "./wasm";

const worker = self as unknown as Worker;
// The page's module comes first as a rule, but a read asked before it waits for it.
let compiled: (module: WebAssembly.Module) => void = () => undefined;
const tolem: Promise<Tolem> = new Promise<WebAssembly.Module>((done) => {
    compiled = done;
}).then(instantiate);

async function answer(request: ReadRequest): Promise<ReadAnswer> {
    try {
        const instance = await tolem;
        const read = "link" in request ? await readLink(instance, request.link) : await readFile(instance, request.file);
        return { id: request.id, read };
    } catch (error) {
        return { id: request.id, failed: String(error) };
    }
}

worker.addEventListener("message", (event: MessageEvent<WebAssembly.Module | ReadRequest>) => {
    if (event.data instanceof WebAssembly.Module) compiled(event.data);
    else void answer(event.data).then((reply) => worker.postMessage(reply));
});
