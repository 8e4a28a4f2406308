// Shared set-up of the unit tests: rendered trees are unmounted after each test (and the send
// form's kept draft dropped with them), and jsdom gets the few browser members the UI primitives
// use that it lacks.

import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";
import { dropSendDraft } from "../lib/send-draft";

// Waits end on their condition; the limit only bounds a hang (a loaded runner can take seconds
// for what takes milliseconds alone, and locale chunks load lazily).
configure({ asyncUtilTimeout: 30_000 });

afterEach(() => {
  cleanup();
  dropSendDraft();
});

if (typeof window !== "undefined" && typeof Element !== "undefined") {
  if (window.ResizeObserver === undefined) {
    window.ResizeObserver = class {
      observe(): void {}
      unobserve(): void {}
      disconnect(): void {}
    };
  }
  const element = Element.prototype as Element & Record<string, unknown>;
  element.hasPointerCapture ??= () => false;
  element.setPointerCapture ??= () => {};
  element.releasePointerCapture ??= () => {};
  element.scrollIntoView ??= () => {};
}
