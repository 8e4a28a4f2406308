// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { renderAccessGate } from "./testing/render-access-gate";
import { useAccess } from "./access-context";

let service: FakeService;
const REGION = "GET /api/region/access";
const granted = { normalAccess: true, canCreateWallet: true, recoveryAvailable: true, code: null };
const denied = (code: string) => ({ normalAccess: false, canCreateWallet: false, recoveryAvailable: true, code });

function Content() {
  const access = useAccess();
  return (
    <p data-testid="content">
      {`normal=${access.normalAccess} create=${access.canCreateWallet} current=${access.isNormalAccessCurrent()}`}
    </p>
  );
}

const renderGate = () => renderAccessGate(<Content />);

beforeEach(() => {
  window.__VELMORANT_HOST__ = { invoke: vi.fn(async () => null), listen: vi.fn(async () => () => {}) };
  service = installFakeService();
});

afterEach(() => {
  cleanup();
  delete window.__VELMORANT_HOST__;
});

describe("access gate without a session", () => {
  it("shows the content for normal access, which is not current without a session", async () => {
    service.on(REGION, { body: granted });
    renderGate();
    await waitFor(() => expect(screen.getByTestId("content").textContent).toBe("normal=true create=true current=false"));
    expect(service.callsTo(REGION)[0]!.headers.get("authorization")).toBeNull();
  });

  it.each([
    ["UK_REGION_BLOCKED", denied("UK_REGION_BLOCKED"), "Regional access restricted", "Velmorant services are not currently available in your jurisdiction."],
    ["VPN_PROXY_BLOCKED", denied("VPN_PROXY_BLOCKED"), "Connection restricted", "Access is not available through your current connection."],
    ["VPN_STATUS_UNVERIFIED", denied("VPN_STATUS_UNVERIFIED"), "Service temporarily unavailable", "Secure access verification is currently unavailable. Please try again shortly."],
    ["a normal grant with a code", { ...granted, code: "UK_REGION_BLOCKED" }, "Service temporarily unavailable", "Secure access verification is currently unavailable. Please try again shortly."],
    ["creation while denied", { ...denied("UK_REGION_BLOCKED"), canCreateWallet: true }, "Service temporarily unavailable", "Secure access verification is currently unavailable. Please try again shortly."],
  ])("%s shows the restricted screen", async (_name, body, title, text) => {
    service.on(REGION, { body });
    renderGate();
    await waitFor(() => expect(screen.getByRole("heading", { level: 1 }).textContent).toBe(title));
    expect(screen.getByRole("alert").textContent).toContain(text);
    expect(screen.queryByTestId("content")).toBeNull();
  });

  it("shows the service texts when the service fails", async () => {
    service.on(REGION, { status: 503, body: { error: "down" } });
    renderGate();
    await waitFor(() => expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Service temporarily unavailable"));
  });

  it("retries on request and opens the wallet options", async () => {
    service.on(REGION, { body: denied("UK_REGION_BLOCKED") });
    renderGate();
    const options = await screen.findByRole("button", { name: "Wallet options" });
    fireEvent.click(options);
    expect(screen.getByText("existing wallets")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Close wallet options" }).getAttribute("aria-expanded")).toBe("true");

    service.on(REGION, { body: granted });
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await waitFor(() => expect(screen.getByTestId("content").textContent).toContain("normal=true"));
    expect(service.callsTo(REGION)).toHaveLength(2);
  });
});
