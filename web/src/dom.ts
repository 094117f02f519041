// Building the page's elements: text always goes in as text, never as markup.
export type Child = Node | string;

export function el<K extends keyof HTMLElementTagNameMap>(
    tag: K,
    attributes: Record<string, string> = {},
    ...children: Child[]
): HTMLElementTagNameMap[K] {
    const element = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    element.append(...children);
    return element;
}

export function byId<T extends HTMLElement>(id: string): T {
    const found = document.getElementById(id);
    if (!found) throw new Error(`#${id} chybí ve stránce`);
    return found as T;
}

export function button(label: string, onClick: () => void, attributes: Record<string, string> = {}): HTMLButtonElement {
    const b = el("button", { type: "button", ...attributes }, label);
    b.addEventListener("click", onClick);
    return b;
}

// A control with a visible label; the label is its accessible name.
export function field(id: string, label: string, control: HTMLInputElement | HTMLSelectElement): HTMLDivElement {
    control.id = id;
    return el("div", { class: "field" }, el("label", { for: id }, label), control);
}

export function select(placeholder: string, names: readonly string[]): HTMLSelectElement {
    const list = el("select", { required: "" }, el("option", { value: "", disabled: "", selected: "" }, placeholder));
    for (const name of names) list.append(el("option", { value: name }, name));
    return list;
}
