// Whether a binding the service answered again for the same reviewed payment is the one already
// reviewed: every member equal at every depth, key order aside, but for the fresh expiry that each
// new challenge carries.

type Json = unknown;

function canonical(value: Json): Json {
  if (Array.isArray(value)) return value.map(canonical);
  if (value !== null && typeof value === "object") {
    const record = value as Record<string, Json>;
    return Object.fromEntries(
      Object.keys(record)
        .sort()
        .map((key) => [key, canonical(record[key])]),
    );
  }
  return value;
}

/** True when both bindings carry the same members and values, `expiresAt` excepted. */
export function sameBindingButExpiry(reviewed: Readonly<Record<string, Json>>, answered: Readonly<Record<string, Json>>): boolean {
  const strip = (binding: Readonly<Record<string, Json>>) => {
    const { expiresAt: _expiry, ...rest } = binding;
    return JSON.stringify(canonical(rest));
  };
  return strip(reviewed) === strip(answered);
}
