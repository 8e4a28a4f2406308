// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";
import { SettingsPage } from "./settings-page";

afterEach(() => {
  vi.unstubAllGlobals();
});

function renderPage() {
  const service = installFakeService();
  render(
    <TestProviders>
      <SettingsPage
        identity={null}
        navigate={() => {}}
        displayNameField={({ id, label, fallback }) => (
          <>
            <label htmlFor={id}>{label}</label>
            <input id={id} readOnly value={fallback} />
          </>
        )}
        contactsTab={() => <input id="settings-panel-contacts-first" aria-label="Search contacts" />}
        contactsLabel="Contacts"
        authenticatorPanel={null}
      />
    </TestProviders>,
  );
  return { service, user: userEvent.setup() };
}

describe("the settings page without a session", () => {
  it("shows the unlock hint as internal id, keeps theme and auto-lock disabled and saves nothing", async () => {
    const { service, user } = renderPage();
    expect((screen.getByLabelText("Internal ID") as HTMLInputElement).value).toBe("Unlock desktop wallet");
    expect((screen.getByLabelText("Display Name") as HTMLInputElement).value).toBe("Desktop wallet");

    await user.click(screen.getByRole("tab", { name: "Appearance" }));
    expect((screen.getByLabelText("Theme") as HTMLSelectElement).disabled).toBe(true);
    await user.click(screen.getByRole("tab", { name: "Security" }));
    expect((screen.getByLabelText("Auto-lock Policy") as HTMLSelectElement).disabled).toBe(true);
    await user.click(screen.getByRole("tab", { name: "Profile" }));
    await user.selectOptions(screen.getByLabelText("Preferred Currency"), "JPY");
    expect((screen.getByLabelText("Preferred Currency") as HTMLSelectElement).value).toBe("JPY");
    expect(service.calls.filter((call) => call.method === "PUT")).toHaveLength(0);
  });

  it("keeps only the selected tab in the tab order and moves into its panel with Tab", async () => {
    const { user } = renderPage();
    const tabs = screen.getAllByRole("tab");
    expect(tabs.map((tab) => tab.getAttribute("tabindex"))).toEqual(["0", "-1", "-1", "-1", "-1"]);
    tabs[0]!.focus();
    await user.keyboard("{End}");
    expect(screen.getByRole("tab", { name: "Contacts" }).getAttribute("aria-selected")).toBe("true");
    screen.getByRole("tab", { name: "Contacts" }).focus();
    await user.keyboard("{Tab}");
    expect(document.activeElement?.id).toBe("settings-panel-contacts-first");
  });
});
