// The module compiled once, for the page and for its reader's worker:
// compiled as it streams in, so that a copy from the service worker's cache
// brings the browser's cached machine code with it.
import createTolem, { type Tolem } from "tolem-wasm";

// The module by its name with its digest, so that it is of this page's version.
declare const TOLEM_WASM: string;

export function compileModule(): Promise<WebAssembly.Module> {
    const address = new URL(TOLEM_WASM, import.meta.url).href;
    const whole = (): Promise<WebAssembly.Module> =>
        fetch(address)
            .then((response) => response.arrayBuffer())
            .then((bytes) => WebAssembly.compile(bytes));
    // A host that names the type wrongly leaves the stream unread.
    if (typeof WebAssembly.compileStreaming !== "function") return whole();
    return WebAssembly.compileStreaming(fetch(address)).catch(whole);
}

export function instantiate(module: WebAssembly.Module): Promise<Tolem> {
    return createTolem({
        instantiateWasm: (imports, done) => {
            void WebAssembly.instantiate(module, imports).then((instance) => done(instance, module));
            return {};
        },
    });
}
