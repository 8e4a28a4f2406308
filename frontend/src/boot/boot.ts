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

/** The interface's sans family and the weights the first screens use. */
export const INTERFACE_FONT = '"Segoe UI"';
export const INTERFACE_FONT_WEIGHTS = ["400", "500", "600", "700"] as const;

/**
 * Loads the self-hosted faces of the interface's font, so the first screen is laid out once, in
 * its own font, without a search of the system's fonts while they load. Never rejects: a face
 * that does not load leaves its text to the next font of the stack.
 */
export async function loadInterfaceFonts(fonts: Pick<FontFaceSet, "load"> | undefined = globalThis.document?.fonts): Promise<void> {
  if (fonts === undefined) return;
  await Promise.all(INTERFACE_FONT_WEIGHTS.map((weight) => fonts.load(`${weight} 1em ${INTERFACE_FONT}`).catch(() => [])));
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
    loadInterfaceFonts(),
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
