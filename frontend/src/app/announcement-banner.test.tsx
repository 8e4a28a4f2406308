// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { LocaleState } from "../i18n";
import { installFakeService } from "../testing/fake-service";
import { AnnouncementBanner } from "./announcement-banner";
import { waitUntil } from "../testing/wait";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe("announcement banner", () => {
  it("shows a live announcement as a status region, written right to left in Arabic, and asks afresh on a locale change", async () => {
    const service = installFakeService();
    service.on("GET /api/wallet/announcement", (call) => ({
      body: { version: 1, state: "live", message: `Notice for ${new URL(call.url, "http://x").searchParams.get("locale")}` },
    }));
    const tree = (language: string) => (
      <LocaleState identity="w-1" preferredLanguage={language}>
        <AnnouncementBanner />
      </LocaleState>
    );
    const { rerender } = render(tree("ar"));
    const region = await screen.findByRole("status", { name: "Client announcement" });
    await waitUntil(() => expect(region.textContent).toBe("Notice for ar"));
    expect(region.getAttribute("dir")).toBe("rtl");
    expect(service.callsTo("GET /api/wallet/announcement").every((call) => !call.headers.has("authorization"))).toBe(true);

    rerender(tree("de"));
    await waitUntil(() => expect(screen.getByRole("status", { name: "Client announcement" }).textContent).toBe("Notice for de"));
    expect(screen.getByRole("status").getAttribute("dir")).toBe("ltr");
    await act(async () => {});
  });
});
