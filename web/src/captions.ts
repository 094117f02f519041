// The desktop's captions, read off its windows at build time.
import data from "tolem-site-data";

// A control's caption on the desktop: its accessible name, else its text.
export function caption(form: string, control: string): string {
    const row = data.windows[form].controls[control];
    return row.name ?? row.text;
}

export function text(form: string, control: string): string {
    return data.windows[form].controls[control].text;
}

export function title(form: string): string {
    return data.windows[form].title;
}
