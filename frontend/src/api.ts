// The generated service client's configuration points. The operations arrive with the client.

export interface AuthTokenGetterOptions {
  /** A request that needs a token waits for the getter and fails when it cannot give one. */
  required: boolean;
}

export type AuthTokenGetter = () => Promise<string>;

let baseUrl = "";
let tokenGetter: AuthTokenGetter | null = null;
let tokenRequired = false;

export function setBaseUrl(url: string): void {
  baseUrl = url;
}

export function setAuthTokenGetter(getter: AuthTokenGetter, options: AuthTokenGetterOptions): void {
  tokenGetter = getter;
  tokenRequired = options.required;
}

export function clientConfiguration(): { baseUrl: string; hasTokenGetter: boolean; tokenRequired: boolean } {
  return { baseUrl, hasTokenGetter: tokenGetter !== null, tokenRequired };
}
