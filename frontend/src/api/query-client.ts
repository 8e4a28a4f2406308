// The page's one query cache, configured here and nowhere else.

import { QueryClient } from "@tanstack/react-query";

declare module "@tanstack/react-query" {
  interface Register {
    defaultError: unknown;
  }
}

/** Options for queries whose function calls the native side: never retried, never paused offline. */
export const nativeQuery = { retry: false, networkMode: "always" } as const;

export function createQueryClient(): QueryClient {
  return new QueryClient();
}
