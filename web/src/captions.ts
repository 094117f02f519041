// The desktop's captions, read off its windows at build time.
import data from "tolem-site-data";

export type Form = keyof CaptionKeys;

// A control's caption on the desktop: its accessible name, else its text.
export function caption<F extends Form>(form: F, control: CaptionKeys[F]): string {
    const row = data.windows[form].controls[control];
    return row.name ?? row.text;
}

export function text<F extends Form>(form: F, control: CaptionKeys[F]): string {
    return data.windows[form].controls[control].text;
}

export function title(form: Form): string {
    return data.windows[form].title;
}

// The sheet names the box of field n (1 first) Text<n>.
export function fieldCaption(n: number): string {
    return caption("Form2", `Text${n}` as CaptionKeys["Form2"]);
}
