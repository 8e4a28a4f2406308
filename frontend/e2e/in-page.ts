// Calls into the page's own modules inside the real window: the native bridge (nativeWallet) and
// the service session, each found in the chunk the application loaded, by the members it has.

import { readdirSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import type { WebDriver } from "selenium-webdriver";

const here = dirname(fileURLToPath(import.meta.url));

/** A chunk of the front-end build the program embeds (its build tree's copy, else dist/), when the window does not list it. */
function chunkFromBuild(name: string): string | null {
  const binary = process.env.VELMORANT_DESKTOP_BINARY;
  const places = [
    ...(binary === undefined ? [] : [resolve(dirname(binary), "frontend/public/assets")]),
    resolve(here, "../dist/public/assets"),
  ];
  for (const place of places) {
    try {
      const file = readdirSync(place).find((f) => f.startsWith(`${name}-`) && f.endsWith(".js"));
      if (file !== undefined) return `/assets/${file}`;
    } catch {
      // not built here
    }
  }
  return null;
}

type Outcome = { ok: true; value: unknown } | { ok: false; error: string; name?: string; code?: string; status?: number };

/** The page's module objects, found by a member each is known to have. */
export const PAGE_MODULES = {
  bridge: { chunk: "native-wallet", member: "onSecurityChange" },
  session: { chunk: "desktop-session", member: "getDesktopSession" },
  runtime: { chunk: "desktop-session", member: "apiRequest" },
  contacts: { chunk: "contact-book", member: "loadContactBook" },
} as const;

export type PageModule = keyof typeof PAGE_MODULES;

/** As the only argument of a session member: the page's current session object itself. */
export const CURRENT_SESSION = "<current desktop session>";

// Loads a chunk by URL and finds, among its exports and their members, the object that has the
// wanted member; then calls it. Errors come back with their name, service code and status.
const CALL = `
const done = arguments[arguments.length - 1];
const [chunk, marker, member, params] = arguments;
import(new URL(chunk, location.href).href)
  .then((module) => {
    const candidates = [module, ...Object.values(module)];
    const target = candidates.find((value) => value && typeof value === "object" && typeof value[marker] === "function");
    if (!target) throw new Error(marker + " not found in " + chunk);
    if (params.length === 1 && params[0] === ${JSON.stringify(CURRENT_SESSION)}) {
      return target.getDesktopSession().then((session) => target[member](session));
    }
    return target[member](...params);
  })
  .then((value) => done({ ok: true, value: value === undefined ? null : value }),
        (error) => done({ ok: false, error: error instanceof Error ? error.message : String(error),
                          name: error && error.name, code: error && error.code,
                          status: error && error.details && error.details.status }));
`;

// The chunks the page loaded, from the resource list the window keeps.
const LOADED_CHUNK = `
const pattern = new RegExp(arguments[0] + "-[^/]*\\\\.js$");
const links = [...document.querySelectorAll("link[rel=modulepreload]")].map((e) => e.href);
const loaded = performance.getEntriesByType("resource").map((e) => e.name);
const found = [...links, ...loaded].find((name) => pattern.test(name));
return found ? "/assets/" + found.split("/").pop() : null;
`;

export class PageCallError extends Error {
  constructor(
    readonly member: string,
    readonly outcome: Extract<Outcome, { ok: false }>,
  ) {
    super(`${member} failed: ${outcome.error}`);
  }
}

export function pageModules(driver: WebDriver) {
  const chunks = new Map<string, string>();

  async function chunkOf(name: string): Promise<string> {
    const known = chunks.get(name);
    if (known !== undefined) return known;
    const found = (await driver.executeScript<string | null>(LOADED_CHUNK, name)) ?? chunkFromBuild(name);
    if (found === null) throw new Error(`the page has not loaded the ${name} chunk`);
    chunks.set(name, found);
    return found;
  }

  async function outcome(module: PageModule, member: string, ...params: unknown[]): Promise<Outcome> {
    const { chunk, member: marker } = PAGE_MODULES[module];
    return driver.executeAsyncScript<Outcome>(CALL, await chunkOf(chunk), marker, member, params);
  }

  return {
    outcome,
    /** Calls a member and answers its value; a failure throws PageCallError. */
    async call<T = unknown>(module: PageModule, member: string, ...params: unknown[]): Promise<T> {
      const result = await outcome(module, member, ...params);
      if (!result.ok) throw new PageCallError(member, result);
      return result.value as T;
    },
    /** Calls a member that must fail and answers how it failed. */
    async failure(module: PageModule, member: string, ...params: unknown[]) {
      const result = await outcome(module, member, ...params);
      if (result.ok) throw new Error(`${member} succeeded where it should fail`);
      return result;
    },
  };
}
