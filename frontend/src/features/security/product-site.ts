// The product web site shown on the security page: a build setting, absent by default. Only an
// https address is used.

export function productSite(value: unknown = import.meta.env.VITE_VELMORANT_PRODUCT_SITE): URL | undefined {
  if (typeof value !== "string" || value.trim() === "") return undefined;
  try {
    const url = new URL(value.trim());
    return url.protocol === "https:" && url.username === "" && url.password === "" ? url : undefined;
  } catch {
    return undefined;
  }
}
