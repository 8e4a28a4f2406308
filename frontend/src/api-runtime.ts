// The service request runtime. For now it only knows the service origin this build talks to.

/** The wallet service's API origin fixed at build time (empty when the build names none). */
export function getGeneratedApiOrigin(): string {
  return import.meta.env.VITE_VELMORANT_API_ORIGIN ?? "";
}
