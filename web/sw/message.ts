// What the service worker says to the pages: a new version took over.
export const updated = "tolem-updated";
