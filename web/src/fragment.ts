// What an address's fragment (after "#") may be, in one table: a character
// link, a table's token, or a place on the page. Anything else is ignored.
import data from "tolem-site-data";

export type Fragment =
    | { kind: "character"; link: string }
    | { kind: "table"; token: string }
    | { kind: "place"; id: string }
    | { kind: "none" };

interface Reading {
    pattern: RegExp;
    read: (fragment: string, address: string) => Fragment | null;
}

// First match wins. The kind letters are read in either case, as the desktop
// and the command line read them; the data after them is case-sensitive.
const readings: readonly Reading[] = [
    {
        pattern: /^p\d+\./i,
        read: (fragment, address) => ({ kind: "character", link: `${address}#p${fragment.slice(1)}` }),
    },
    {
        pattern: new RegExp(`^${data.table.fragmentPrefix.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}`, "i"),
        read: (fragment) => ({ kind: "table", token: fragment.slice(data.table.fragmentPrefix.length) }),
    },
    {
        pattern: /^[A-Za-z][\w-]*$/,
        read: (fragment) => (document.getElementById(fragment) ? { kind: "place", id: fragment } : null),
    },
];

// `href` is a whole address; its fragment decides.
export function readFragment(href: string): Fragment {
    const hash = href.indexOf("#");
    if (hash < 0) return { kind: "none" };
    const fragment = href.slice(hash + 1);
    const address = href.slice(0, hash);
    for (const { pattern, read } of readings) if (pattern.test(fragment)) return read(fragment, address) ?? { kind: "none" };
    return { kind: "none" };
}
