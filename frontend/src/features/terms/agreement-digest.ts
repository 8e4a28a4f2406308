// The agreement texts' fingerprint: lowercase hex SHA-256 of a text's UTF-8 bytes, by the page's
// own Web Crypto digest.

export const EMPTY_DOCUMENT = "The Terms document is empty.";
export const DIGEST_UNAVAILABLE = "Secure document verification is unavailable.";

export async function agreementDigest(text: string): Promise<string> {
  if (text.trim() === "") throw new Error(EMPTY_DOCUMENT);
  const subtle = globalThis.crypto?.subtle;
  if (subtle === undefined || typeof subtle.digest !== "function") throw new Error(DIGEST_UNAVAILABLE);
  const digest = await subtle.digest("SHA-256", new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
}
