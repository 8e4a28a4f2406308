// @ts-check
// Member-by-member checks of request bodies, and the one refusal shape: JSON {code, error}.

export class Refusal extends Error {
  /**
   * @param {number} status
   * @param {string} code
   * @param {string} error
   * @param {Record<string, unknown>} [extra]
   */
  constructor(status, code, error, extra = {}) {
    super(error);
    this.status = status;
    this.code = code;
    this.extra = extra;
  }
}

/**
 * @param {number} status
 * @param {string} code
 * @param {string} error
 * @param {Record<string, unknown>} [extra]
 * @returns {never}
 */
export function refuse(status, code, error, extra) {
  throw new Refusal(status, code, error, extra);
}

/** @typedef {(value: unknown) => boolean} Check */

/**
 * @param {unknown} value
 * @returns {value is Record<string, unknown>}
 */
export function isObject(value) {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/**
 * Checks a body: an object whose required members pass their checks, whose optional members pass
 * theirs when present, and which has no other member.
 * @param {unknown} body
 * @param {Record<string, Check>} required
 * @param {Record<string, Check>} [optional]
 * @returns {Record<string, any>}
 */
export function checkBody(body, required, optional = {}) {
  if (!isObject(body)) refuse(400, "INVALID_REQUEST", "the request body must be a JSON object");
  for (const key of Object.keys(body)) {
    if (!Object.hasOwn(required, key) && !Object.hasOwn(optional, key)) {
      refuse(400, "INVALID_REQUEST", `unexpected member "${key}"`);
    }
  }
  for (const [key, check] of Object.entries(required)) {
    if (!Object.hasOwn(body, key)) refuse(400, "INVALID_REQUEST", `missing member "${key}"`);
    if (!check(body[key])) refuse(400, "INVALID_REQUEST", `invalid member "${key}"`);
  }
  for (const [key, check] of Object.entries(optional)) {
    if (Object.hasOwn(body, key) && !check(body[key])) refuse(400, "INVALID_REQUEST", `invalid member "${key}"`);
  }
  return body;
}

/**
 * @param {number} min
 * @param {number} max
 * @returns {Check}
 */
export const text = (min, max) => (value) => typeof value === "string" && value.length >= min && value.length <= max;
/** @type {Check} */
export const uuid = (value) =>
  typeof value === "string" && /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i.test(value);
/** @type {Check} */
export const totpCode = (value) => typeof value === "string" && /^[0-9]{6}$/.test(value);
/** @type {Check} */
export const backupCode = (value) => typeof value === "string" && /^(?:[0-9A-Fa-f]{10}|[0-9A-Fa-f]{32})$/.test(value);
/** @type {Check} */
export const isoTime = (value) =>
  typeof value === "string" &&
  /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,9})?(Z|[+-]\d{2}:\d{2})$/.test(value) &&
  !Number.isNaN(Date.parse(value));
/** @type {Check} */
export const bool = (value) => typeof value === "boolean";
/**
 * @param {unknown[]} values
 * @returns {Check}
 */
export const oneOf = (values) => (value) => values.includes(value);
/** @type {Check} */
export const base64Text = (value) =>
  typeof value === "string" && value.length > 0 && value.length <= 8192 && /^[A-Za-z0-9+/]+=*$/.test(value);
