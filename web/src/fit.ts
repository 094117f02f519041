// A value too wide for its box on the printed page prints whole, as the
// desktop prints it: wrapped at spaces (inside a word only where the word
// alone is wider than a line) and as much smaller as it must be, each line as
// tall as its letters' size; below the smallest size what has no room is cut
// and ends in an ellipsis.

export interface Fitted {
    size: number; // in pixels
    lines: string[];
}

const letters = new Intl.Segmenter(undefined, { granularity: "grapheme" });

// How much of `text` fits in `width`, in whole letters, at least one.
function fitting(text: string, width: (text: string) => number, room: number): number {
    let fits = 0;
    for (const { index, segment } of letters.segment(text)) {
        const end = index + segment.length;
        if (fits > 0 && width(text.slice(0, end)) > room) break;
        fits = end;
    }
    return fits;
}

function wrapped(text: string, width: (text: string) => number, room: number): string[] {
    const lines: string[] = [];
    let line = "";
    for (const word of text.split(" ").filter(Boolean)) {
        const joined = line ? `${line} ${word}` : word;
        if (line && width(joined) > room) {
            lines.push(line);
            line = word;
        } else line = joined;
        while (width(line) > room) {
            const cut = fitting(line, width, room);
            lines.push(line.slice(0, cut));
            line = line.slice(cut);
        }
    }
    if (line) lines.push(line);
    return lines;
}

function elided(text: string, width: (text: string) => number, room: number): string {
    if (width(text) <= room) return text;
    return `${text.slice(
        0,
        fitting(text, (part) => width(`${part}…`), room),
    )}…`;
}

// Null when the text fits its box on one line at the box's own size.
export function fitInBox(
    measure: CanvasRenderingContext2D,
    text: string,
    fontAt: (size: number) => string,
    box: { size: number; smallest: number; width: number; height: number },
): Fitted | null {
    const width = (part: string): number => measure.measureText(part).width;
    measure.font = fontAt(box.size);
    if (width(text) <= box.width) return null;
    let size = box.size;
    let lines: string[];
    for (; ; --size) {
        measure.font = fontAt(size);
        lines = wrapped(text, width, box.width);
        if (lines.length * size <= box.height || size <= box.smallest) break;
    }
    const room = Math.max(1, Math.floor(box.height / size));
    if (lines.length > room) lines = [...lines.slice(0, room - 1), elided(lines.slice(room - 1).join(" "), width, box.width)];
    return { size, lines };
}
