// What the page and the service worker say to each other: the page's consent
// to a waiting version taking over.
export const takeOver = "tolem-take-over";
