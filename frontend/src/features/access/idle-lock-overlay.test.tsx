// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Router } from "wouter";
import { memoryLocation } from "wouter/memory-location";
import { IdleLockOverlay } from "./idle-lock-overlay";
import { waitUntil } from "../../testing/wait";

let securityListener: ((event: { payload: unknown }) => void) | undefined;
let invoke: ReturnType<typeof vi.fn>;

function HalfTypedForm() {
  const [amount, setAmount] = useState("");
  return (
    <label>
      Amount
      <input value={amount} onChange={(event) => setAmount(event.target.value)} />
    </label>
  );
}

function renderOverlay() {
  const location = memoryLocation({ path: "/send", record: true });
  render(
    <Router hook={location.hook}>
      <IdleLockOverlay>
        <HalfTypedForm />
      </IdleLockOverlay>
    </Router>,
  );
  return location;
}

beforeEach(() => {
  securityListener = undefined;
  invoke = vi.fn(async () => null);
  window.__VELMORANT_HOST__ = {
    invoke,
    listen: vi.fn(async (event: string, handler: (event: { payload: unknown }) => void) => {
      if (event === "native-security-change") securityListener = handler;
      return () => {
        securityListener = undefined;
      };
    }) as never,
  };
});

afterEach(() => {
  cleanup();
  delete window.__VELMORANT_HOST__;
});

async function nativeEvent(payload: string) {
  await waitUntil(() => expect(securityListener).toBeDefined());
  act(() => securityListener!({ payload }));
}

describe("idle-lock overlay", () => {
  it("unmounts everything below on IDLE_LOCKED and leads to the setup page", async () => {
    const location = renderOverlay();
    fireEvent.change(screen.getByLabelText("Amount"), { target: { value: "0.5" } });
    await nativeEvent("IDLE_LOCKED");

    const dialog = screen.getByRole("alertdialog", { name: "Wallet Locked" });
    expect(dialog.getAttribute("aria-describedby")).toBeTruthy();
    expect(document.getElementById(dialog.getAttribute("aria-describedby")!)?.textContent).toBe(
      "Your wallet has been automatically locked due to inactivity.",
    );
    expect(screen.queryByLabelText("Amount")).toBeNull();
    const ok = screen.getByRole("button", { name: "OK" });
    expect(document.activeElement).toBe(ok);

    fireEvent.click(ok);
    expect(location.history.at(-1)).toBe("/wallet-setup");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect((screen.getByLabelText("Amount") as HTMLInputElement).value).toBe("");
  });

  it.each(["LOCKED", "SECURITY_HOLD"])("leaves %s to other screens", async (payload) => {
    renderOverlay();
    await nativeEvent(payload);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getByLabelText("Amount")).toBeTruthy();
  });

  it("sends no heartbeat for synthetic input", async () => {
    renderOverlay();
    await waitUntil(() => expect(securityListener).toBeDefined());
    for (const type of ["pointerdown", "pointermove", "keydown", "wheel"]) fireEvent(window, new Event(type));
    expect(invoke).not.toHaveBeenCalledWith("activity_heartbeat", expect.anything());
  });
});
