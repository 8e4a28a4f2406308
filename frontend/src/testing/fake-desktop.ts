// A stand-in for the desktop window's globals in unit tests.

import { vi } from "vitest";

export interface FakeDesktop {
  invoke: ReturnType<typeof vi.fn>;
  listen: ReturnType<typeof vi.fn>;
  storage: Map<string, string>;
  window: Record<string, unknown>;
}

export interface FakeDesktopOptions {
  href?: string;
  flag?: unknown;
  host?: boolean;
  storage?: Record<string, string>;
  storageThrows?: boolean;
  writeThrows?: boolean;
}

/** Installs a fake `window` with the host's flag and object; the page URL decides nativeness. */
export function installFakeDesktop(options: FakeDesktopOptions = {}): FakeDesktop {
  const url = new URL(options.href ?? "velmorant://app/index.html");
  const invoke = vi.fn(async () => null);
  const listen = vi.fn(async () => () => {});
  const storage = new Map(Object.entries(options.storage ?? {}));
  const localStorage = {
    getItem: (key: string) => {
      if (options.storageThrows) throw new Error("storage disabled");
      return storage.has(key) ? storage.get(key)! : null;
    },
    setItem: (key: string, value: string) => {
      if (options.storageThrows || options.writeThrows) throw new Error("quota exceeded");
      storage.set(key, value);
    },
    removeItem: (key: string) => {
      if (options.storageThrows || options.writeThrows) throw new Error("storage disabled");
      storage.delete(key);
    },
  };
  const fakeWindow: Record<string, unknown> = {
    location: { protocol: url.protocol, hostname: url.hostname, href: url.href },
    localStorage,
  };
  if (options.flag !== undefined) fakeWindow.__VELMORANT_DESKTOP__ = options.flag;
  if (options.host !== false) fakeWindow.__VELMORANT_HOST__ = { invoke, listen };
  vi.stubGlobal("window", fakeWindow);
  return { invoke, listen, storage, window: fakeWindow };
}
