// The customer help address shown on the hold screen: a build setting, absent by default.

const ADDRESS = /^[^\s@<>()"',;:]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$/;

/** The configured address when it is a plain e-mail address; anything else leaves the line out. */
export function supportEmail(value: unknown = import.meta.env.VITE_VELMORANT_SUPPORT_EMAIL): string | undefined {
  if (typeof value !== "string") return undefined;
  const address = value.trim();
  return address.length <= 254 && ADDRESS.test(address) ? address : undefined;
}
