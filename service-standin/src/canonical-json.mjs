// @ts-check
// The canonical text of a JSON value the wallet's security core hashes a send binding over: no
// whitespace, object members by the UTF-8 bytes of their keys, the JSON writer's string escapes.
// The stand-in's bindings hold texts, booleans, null, integers, lists and objects only.

import { createHash } from "node:crypto";

export const BINDING_HASH_TAG = "VELMORANT-BITCOIN-SEND-AUTH-BINDING-v1";

/** @param {string} text */
function quote(text) {
  // JSON.stringify escapes exactly quotation mark, backslash and controls (\b \t \n \f \r, else \u00xx lowercase).
  return JSON.stringify(text);
}

/** @param {unknown} value @returns {string} */
export function canonicalJson(value) {
  if (value === null) return "null";
  if (typeof value === "boolean") return value ? "true" : "false";
  if (typeof value === "string") return quote(value);
  if (typeof value === "number") {
    if (!Number.isSafeInteger(value)) throw new Error("canonical JSON here takes integers only");
    return Object.is(value, -0) ? "0" : String(value);
  }
  if (typeof value === "bigint") return value.toString();
  if (Array.isArray(value)) return `[${value.map(canonicalJson).join(",")}]`;
  if (typeof value === "object") {
    const entries = Object.entries(/** @type {Record<string, unknown>} */ (value)).filter(([, member]) => member !== undefined);
    entries.sort(([a], [b]) => Buffer.compare(Buffer.from(a, "utf8"), Buffer.from(b, "utf8")));
    return `{${entries.map(([key, member]) => `${quote(key)}:${canonicalJson(member)}`).join(",")}}`;
  }
  throw new Error("not a JSON value");
}

/** Lowercase hex SHA-256 of the tag line and the binding's canonical text. @param {unknown} binding */
export function bindingHash(binding) {
  return createHash("sha256").update(`${BINDING_HASH_TAG}\n${canonicalJson(binding)}`, "utf8").digest("hex");
}
