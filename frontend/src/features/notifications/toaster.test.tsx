// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { toastStore } from "../../lib/toast-store";
import { Toaster } from "./toaster";

beforeEach(() => toastStore.dispatch({ type: "REMOVE_TOAST" }));

describe("toaster", () => {
  it("draws the open toast in the area labelled with its key, which F8 reaches", async () => {
    const user = userEvent.setup();
    render(
      <>
        <button type="button">Elsewhere</button>
        <Toaster />
      </>,
    );
    const area = screen.getByRole("region", { name: "Notifications (F8)" });
    act(() => {
      toastStore.toast({ title: "Security activity", description: "Security event recorded" });
    });
    expect(area.textContent).toContain("Security activity");
    expect(area.textContent).toContain("Security event recorded");
    await user.click(screen.getByRole("button", { name: "Elsewhere" }));
    fireEvent.keyDown(document, { key: "F8", code: "F8" });
    expect(area.contains(document.activeElement)).toBe(true);
  });

  it("shows only the newest toast and closes it with its close button", async () => {
    const user = userEvent.setup();
    render(<Toaster />);
    act(() => {
      toastStore.toast({ title: "First" });
      toastStore.toast({ title: "Second", variant: "destructive" });
    });
    expect(screen.queryByText("First")).toBeNull();
    expect(screen.getByText("Second").closest("[data-variant]")?.getAttribute("data-variant")).toBe("destructive");
    await user.click(screen.getByRole("button", { name: "Close" }));
    expect(toastStore.getState().toasts[0]?.open).toBe(false);
  });
});
