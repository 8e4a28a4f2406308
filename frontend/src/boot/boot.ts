// Start of the page: boot screen, watchdog, loading of the application's chunks, first render.

import type { ComponentType, ReactNode, createElement as CreateElement } from "react";
import type { flushSync as FlushSync } from "react-dom";
import type { createRoot as CreateRoot } from "react-dom/client";
import type { AuthTokenGetterOptions } from "../api/custom-fetch";
import { showBootScreen } from "./boot-screen";
import { isDesktopShell } from "../native-bridge/desktop";
import { readStoredInterfaceScale, setInterfaceScale } from "../native-bridge/interface-scale";

export const BOOT_WATCHDOG_MS = 20000;
export const APPLICATION_ROOT_UNAVAILABLE = "Application root unavailable";

/** What the boot takes from the chunks it loads. */
export interface BootChunks {
  createElement: typeof CreateElement;
  createRoot: typeof CreateRoot;
  flushSync: typeof FlushSync;
  App: ComponentType;
  ErrorBoundary: ComponentType<{ children?: ReactNode }>;
  StartupIntro: ComponentType<{ children?: ReactNode }>;
  setBaseUrl: (url: string) => void;
  setAuthTokenGetter: (getter: () => Promise<string>, options: AuthTokenGetterOptions) => void;
  getDesktopSession: () => Promise<{ accessToken: string }>;
  getGeneratedApiOrigin: () => string;
  /** Where a locale whose texts fail to load later stops the page. */
  setLocaleFailureHandler?: (handler: ((locale: string, error: unknown) => void) | null) => void;
}

/**
 * The self-hosted faces the first screens draw with: the interface's font stack starts with
 * "Segoe UI" (the self-hosted Inter answers to it) in four weights, and the root element keeps
 * the style sheet's default sans family, Inter.
 */
export const FIRST_SCREEN_FACES = ['400 16px "Segoe UI"', '500 16px "Segoe UI"', '600 16px "Segoe UI"', '700 16px "Segoe UI"', "400 16px Inter"] as const;

/** Resolves once the page's style sheets have loaded or failed (the boot script can run first). */
export function styleSheetsSettled(doc: Document): Promise<void> {
  const pending = [...doc.querySelectorAll<HTMLLinkElement>('link[rel="stylesheet"]')].filter((link) => link.sheet === null);
  return Promise.all(
    pending.map(
      (link) =>
        new Promise<void>((resolve) => {
          link.addEventListener("load", () => resolve(), { once: true });
          link.addEventListener("error", () => resolve(), { once: true });
        }),
    ),
  ).then(() => undefined);
}

/** The longest the first render waits for its fonts (they normally take a few milliseconds). */
export const FIRST_SCREEN_FONTS_LIMIT_MS = 1000;

/**
 * Loads the faces of the first screens once the style sheet that declares them is in, so the first
 * screen is laid out once, in its own font: a face still loading when text is laid out draws it
 * in a fallback found by a search of the system's fonts, and the text is laid out again when the
 * face arrives. Never rejects, and resolves after `limitMs` at the latest: fonts that are not
 * there by then leave their text to the next font of the stack until they arrive.
 */
export async function loadFirstScreenFonts(doc: Document = document, limitMs = FIRST_SCREEN_FONTS_LIMIT_MS): Promise<void> {
  const fonts = (doc as Partial<Pick<Document, "fonts">>).fonts;
  if (fonts === undefined) return;
  const loaded = styleSheetsSettled(doc).then(() =>
    Promise.all(FIRST_SCREEN_FACES.map((face) => fonts.load(face).catch(() => []))),
  );
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, limitMs);
  });
  await Promise.race([loaded, limit]);
  clearTimeout(timer);
}

/** Loads the chunks (and the interface's font) in parallel; a chunk that fails to load rejects. */
export async function loadBootChunks(): Promise<BootChunks> {
  const [react, reactDom, reactDomClient, app, shell, intro, api, session, runtime, locale] = await Promise.all([
    import("react"),
    import("react-dom"),
    import("react-dom/client"),
    // The application's own start-up checks end before its first render (they take milliseconds).
    import("../app/app").then(async (app) => {
      await app.startupChecks;
      return app;
    }),
    import("../app/error-boundary"),
    import("./startup-intro"),
    import("../api/custom-fetch"),
    import("../session/desktop-session"),
    import("../api/api-runtime"),
    // The stored language's texts are ready before the first render (no English first), and a
    // language that cannot load stops the start like any other chunk.
    Promise.all([import("../i18n/locale-context"), import("../i18n/locales"), import("../i18n/registry")]).then(
      async ([context, locales, registry]) => {
        await registry.loadLocaleTables(locales.readStoredLocale());
        return context;
      },
    ),
    loadFirstScreenFonts(),
  ]);
  return {
    createElement: react.createElement,
    createRoot: reactDomClient.createRoot,
    flushSync: reactDom.flushSync,
    App: app.default,
    ErrorBoundary: shell.ErrorBoundary,
    StartupIntro: intro.StartupIntro,
    setBaseUrl: api.setBaseUrl,
    setAuthTokenGetter: api.setAuthTokenGetter,
    getDesktopSession: session.getDesktopSession,
    getGeneratedApiOrigin: runtime.getGeneratedApiOrigin,
    setLocaleFailureHandler: locale.setLocaleFailureHandler as BootChunks["setLocaleFailureHandler"],
  };
}

export interface BootEnvironment {
  document: Document;
  loadChunks: () => Promise<BootChunks>;
  reload: () => void;
  setTimer: (callback: () => void, ms: number) => unknown;
  clearTimer: (handle: unknown) => void;
  log: (message: string, error: unknown) => void;
}

function defaultEnvironment(): BootEnvironment {
  return {
    document,
    loadChunks: loadBootChunks,
    reload: () => window.location.reload(),
    setTimer: (callback, ms) => setTimeout(callback, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    log: (message, error) => console.error(message, error),
  };
}

/** Shows the boot screen, loads the application and renders it, or shows the failure screen. */
export async function boot(overrides: Partial<BootEnvironment> = {}): Promise<void> {
  const env: BootEnvironment = { ...defaultEnvironment(), ...overrides };
  const doc = env.document;

  showBootScreen(doc, "initializing", env.reload);

  let watchdogFired = false;
  const watchdog = env.setTimer(() => {
    watchdogFired = true;
    showBootScreen(doc, "failed", env.reload);
  }, BOOT_WATCHDOG_MS);

  try {
    const chunks = await env.loadChunks();
    if (watchdogFired) return;

    chunks.setBaseUrl(chunks.getGeneratedApiOrigin());
    chunks.setAuthTokenGetter(async () => (await chunks.getDesktopSession()).accessToken, { required: true });

    const rootElement = doc.getElementById("root");
    if (rootElement === null) throw new Error(APPLICATION_ROOT_UNAVAILABLE);

    const { createElement: h, ErrorBoundary, StartupIntro, App } = chunks;
    const root = chunks.createRoot(rootElement, {
      onCaughtError: (error) => env.log("Velmorant render failure", error),
    });
    chunks.setLocaleFailureHandler?.((locale, error) => {
      env.log(`Velmorant could not load the texts of ${locale}`, error);
      root.unmount();
      showBootScreen(doc, "failed", env.reload);
    });
    // The first render runs at once, in this task: a render left to React's scheduler gives the
    // window a frame of the boot screen in between, which only delays the first screen.
    chunks.flushSync(() => root.render(h(ErrorBoundary, null, h(StartupIntro, null, h(App)))));
  } catch (error) {
    env.log("Velmorant startup failure", error);
    showBootScreen(doc, "failed", env.reload);
  } finally {
    env.clearTimer(watchdog);
  }
}

/** What runs once when the boot script is evaluated. */
export function startBootScript(run: () => Promise<void> = boot): Promise<void> {
  const rootStyle = document.documentElement.style;
  rootStyle.removeProperty("zoom");
  rootStyle.removeProperty("--qor-interface-zoom");
  if (isDesktopShell()) void setInterfaceScale(readStoredInterfaceScale());
  return run();
}
