// Member checks for service replies, so each operation checks its record once where it enters.

export class ServiceRecordError extends Error {
  override readonly name = "ServiceRecordError";
}

export type Reader<T> = (value: unknown, path: string) => T;

function fail(path: string, what: string): never {
  throw new ServiceRecordError(`The service answered an invalid ${path}: ${what}.`);
}

export function record(value: unknown, path: string): Record<string, unknown> {
  if (value === null || typeof value !== "object" || Array.isArray(value)) fail(path, "not an object");
  return value as Record<string, unknown>;
}

export const text: Reader<string> = (value, path) => (typeof value === "string" ? value : fail(path, "not a text"));
export const flag: Reader<boolean> = (value, path) => (typeof value === "boolean" ? value : fail(path, "not a boolean"));
export const num: Reader<number> = (value, path) =>
  typeof value === "number" && Number.isFinite(value) ? value : fail(path, "not a number");

/** A decimal text of satoshis, or a safe integer written as one. */
export const sats: Reader<string> = (value, path) => {
  if (typeof value === "number" && Number.isSafeInteger(value) && value >= 0) return String(value);
  if (typeof value === "string" && /^(0|[1-9][0-9]*)$/.test(value)) return value;
  return fail(path, "not an amount");
};

export function optional<T>(reader: Reader<T>): Reader<T | undefined> {
  return (value, path) => (value === undefined || value === null ? undefined : reader(value, path));
}

export function list<T>(reader: Reader<T>): Reader<T[]> {
  return (value, path) => {
    if (!Array.isArray(value)) fail(path, "not a list");
    return value.map((item, index) => reader(item, `${path}[${index}]`));
  };
}

/** Reads the named members of an object with their readers; other members are kept as they are. */
export function members<T extends Record<string, unknown>>(shape: { [K in keyof T]: Reader<T[K]> }): Reader<T> {
  return (value, path) => {
    const source = record(value, path);
    const result: Record<string, unknown> = { ...source };
    for (const key of Object.keys(shape) as Array<keyof T & string>) {
      result[key] = shape[key](source[key], `${path}.${key}`);
    }
    return result as T;
  };
}
