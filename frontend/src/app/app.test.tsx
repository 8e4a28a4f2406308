// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://localhost/index.html?x=1#top"}
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { App } from "./app";

afterEach(cleanup);

describe("App outside the desktop window", () => {
  it("reads the document path as the overview, then sends every path but setup to the setup page", async () => {
    const replaced = vi.spyOn(window.history, "replaceState");
    render(<App />);
    expect(replaced.mock.calls[0]?.slice(1)).toEqual(["", "/?x=1#top"]);
    await waitFor(() => expect(window.location.pathname).toBe("/wallet-setup"));
    expect(await screen.findByRole("heading", { name: "Wallet setup" })).toBeTruthy();
    expect(screen.queryByRole("navigation")).toBeNull();
  });
});
