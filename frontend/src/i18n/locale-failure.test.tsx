// @vitest-environment jsdom
// A locale whose texts cannot be loaded in the running application goes to the handler the boot
// installs (which stops the page), not to a notice over the previous language.
import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toastStore } from "../lib/toast-store";
import { LocaleState, setLocaleFailureHandler, useLocale } from "./locale-context";
import { replaceChunkLoader } from "./registry";

let controls: ReturnType<typeof useLocale> | null = null;
function Probe() {
  controls = useLocale();
  return <p data-testid="probe" data-locale={controls.locale} />;
}

let restoreLoader: ReturnType<typeof replaceChunkLoader> | null = null;
beforeEach(() => {
  localStorage.clear();
  toastStore.dismiss();
});
afterEach(() => {
  if (restoreLoader !== null) replaceChunkLoader(restoreLoader);
  restoreLoader = null;
  setLocaleFailureHandler(null);
});

describe("a locale that fails to load", () => {
  it("is handed to the installed failure handler", async () => {
    const handler = vi.fn();
    setLocaleFailureHandler(handler);
    restoreLoader = replaceChunkLoader(async () => Promise.reject(new Error("chunk unavailable")));
    render(
      <LocaleState identity={null} preferredLanguage={undefined}>
        <Probe />
      </LocaleState>,
    );
    act(() => controls!.setLocale("ko"));
    await waitFor(() => expect(handler).toHaveBeenCalledTimes(1));
    expect(handler.mock.calls[0]![0]).toBe("ko");
    expect(toastStore.getState().toasts.filter((toast) => toast.open)).toEqual([]);
    expect(screen.getByTestId("probe").dataset.locale).toBe("en-US");
  });
});
