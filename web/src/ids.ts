// A party member's id, as the party file carries it: 128 random bits in hex.
// getRandomValues, as randomUUID is missing on a plain-http page.
export function newId(): string {
    return Array.from(crypto.getRandomValues(new Uint8Array(16)), (byte) => byte.toString(16).padStart(2, "0")).join("");
}
